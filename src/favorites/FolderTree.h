#pragma once

#include <QString>
#include <QStringList>

namespace linkbar::favorites {

// Appends `folder` and, depth first, all its sub-folders to `folderList` (each path ending in a
// separator) and returns it. Sub-folders come in the order the file system gives them; those
// whose name begins with a dot are skipped with everything below them, and a folder reached
// again through a link is not listed twice. An empty `folder` adds nothing.
QStringList& ListFolderTree(const QString& folder, QStringList& folderList);

// The Favorites folder and all its sub-folders, in the order ListFolderTree gives them.
// An empty `favoritesFolder` gives an empty list.
QStringList CollectFavoritesFolders(const QString& favoritesFolder);

} // namespace linkbar::favorites
