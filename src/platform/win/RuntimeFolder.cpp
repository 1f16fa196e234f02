#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QStandardPaths>
#include <string>
#include <windows.h>

namespace linkbar::platform {

QString runtimeFolder()
{
    // The user's own local application data, which other users may not enter.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return QString();
    const QString folder = QDir::cleanPath(base + QStringLiteral("/linkbar"));
    return QDir().mkpath(folder) ? folder : QString();
}

bool lockFileUnheld(const QString& path)
{
    // A side bar keeps its lock file open without sharing while it runs: when the file opens
    // with no sharing, no process holds it.
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(handle);
    return true;
}

} // namespace linkbar::platform
