#pragma once

#include <QByteArrayList>
#include <QFile>

namespace linkbar::bench {

// Resident memory in KiB, from /proc/self/status; -1 where there is none.
inline qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The file reports no size, so read it whole rather than up to its end.
    const QByteArrayList lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace linkbar::bench
