#include "platform/AddressOpener.h"
#include "platform/linux/OpenTarget.h"

#include <QProcess>

namespace linkbar::platform {

// Started directly, without a shell; the target is always a URL, never an option.
void DesktopOpener::open(const QByteArray& address)
{
    const QString target = openTarget(address);
    if (!target.isEmpty())
        QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

} // namespace linkbar::platform
