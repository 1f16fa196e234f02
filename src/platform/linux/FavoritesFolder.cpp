#include "platform/FavoritesFolder.h"

#include <QDir>

namespace linkbar::platform {

// Linux has no shell folder for Favorites: use "Favorites" in the home folder, the same place
// the Windows profile keeps it.
QString favoritesFolder()
{
    const QString home = QDir::homePath();
    if (home.isEmpty())
        return QString();
    return QDir(home).filePath(QStringLiteral("Favorites"));
}

} // namespace linkbar::platform
