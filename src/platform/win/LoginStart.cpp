/*
 * Turns starting at login on and off through one value under the current user's Run key, and reads
 * its state back from there.
 */
#include "platform/LoginStart.h"

#include <QDir>
#include <QSettings>

namespace linkbar::platform {

namespace {

const char kRunKey[] = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kValueName[] = LINKBAR_APP_ID;

} // namespace

QString LoginStart::location() const
{
    return QString::fromLatin1(kRunKey) + u'\\' + QString::fromLatin1(kValueName);
}

bool LoginStart::isOn() const
{
    const QSettings run(QString::fromLatin1(kRunKey), QSettings::NativeFormat);
    // Only the value's presence counts, so an entry holding another path also reads as on.
    return run.contains(QString::fromLatin1(kValueName));
}

// The data always stays beside the program here: the program is started by its own path.
Status LoginStart::setOn(bool on) const
{
    QSettings run(QString::fromLatin1(kRunKey), QSettings::NativeFormat);
    if (on) {
        // The value is a command line, so the quotes keep a path with spaces in one piece.
        run.setValue(QString::fromLatin1(kValueName),
                     u'"' + QDir::toNativeSeparators(m_program) + u'"');
    } else {
        run.remove(QString::fromLatin1(kValueName));
    }
    // Pending changes are written out first, so that the status below covers them.
    run.sync();
    if (run.status() != QSettings::NoError)
        return Status::failure(QStringLiteral("Cannot change %1").arg(location()));
    return Status::success();
}

} // namespace linkbar::platform
