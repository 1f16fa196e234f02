#include "platform/StateFolder.h"

#include "platform/linux/RuntimeFolder.h"

#include <QDir>
#include <QFileInfo>

namespace linkbar::platform {

QString stateFolder()
{
    // A relative $XDG_STATE_HOME is invalid and ignored, as the base directory rules say.
    const QString xdgStateHome = qEnvironmentVariable("XDG_STATE_HOME");
    QString base;
    if (!xdgStateHome.isEmpty() && QFileInfo(xdgStateHome).isAbsolute())
        base = xdgStateHome;
    else if (const QString home = QDir::homePath(); QFileInfo(home).isAbsolute())
        base = home + QStringLiteral("/.local/state");
    else
        return QString();
    const QString folder = QDir::cleanPath(base + QStringLiteral("/linkbar"));
    return makePrivateFolder(folder) ? folder : QString();
}

} // namespace linkbar::platform
