#include "platform/linux/UserDataFolder.h"

#include "platform/DataFolder.h"

#include <QDir>
#include <QFileInfo>

namespace linkbar::platform {

QString userDataFolderFor(const QString& xdgDataHome, const QString& home)
{
    // A relative $XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    if (!xdgDataHome.isEmpty() && QFileInfo(xdgDataHome).isAbsolute())
        return QDir::cleanPath(xdgDataHome + QStringLiteral("/linkbar"));
    if (home.isEmpty() || !QFileInfo(home).isAbsolute())
        return QString();
    return QDir::cleanPath(home + QStringLiteral("/.local/share/linkbar"));
}

QString userDataFolder()
{
    return userDataFolderFor(qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath());
}

} // namespace linkbar::platform
