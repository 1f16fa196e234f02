#include "platform/StateFolder.h"

#include <windows.h>

#include <QDir>
#include <QStandardPaths>

namespace linkbar::platform {

QString stateFolder()
{
    // The user's own local application data, which other users may not enter.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return QString();
    const QString folder = QDir::cleanPath(base + QStringLiteral("/linkbar"));
    return QDir().mkpath(folder) ? folder : QString();
}

} // namespace linkbar::platform
