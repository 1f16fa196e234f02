#include "platform/DataFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace linkbar::platform {

// The user's local application data folder (%LOCALAPPDATA%\linkbar).
QString userDataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return QString();
    return QDir::cleanPath(base + QStringLiteral("/linkbar"));
}

} // namespace linkbar::platform
