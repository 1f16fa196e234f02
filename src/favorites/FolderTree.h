#pragma once

#include <QString>
#include <QStringList>

namespace linkbar::favorites {

// At most this many folders are walked, the Favorites folder included: a real Favorites tree
// has tens of folders, and the walk runs each time the side bar is shown. Beyond it the walk
// stops with a warning on stderr.
inline constexpr qsizetype kMaxFavoritesFolders = 2000;

// Appends `folder` and, depth first, all its sub-folders to `folderList` (each path ending in a
// separator) and returns it. Sub-folders come in the order the file system gives them; those
// whose name begins with a dot are skipped with everything below them, and a folder reached
// again through a link is not listed twice. A link (or junction) is followed only to a folder
// inside `folder`: the walk never leaves it. An empty `folder` adds nothing. No more than
// `maxFolders` are appended.
QStringList& ListFolderTree(const QString& folder, QStringList& folderList,
                            qsizetype maxFolders = kMaxFavoritesFolders);

// The Favorites folder and all its sub-folders, in the order ListFolderTree gives them.
// An empty `favoritesFolder` gives an empty list.
QStringList CollectFavoritesFolders(const QString& favoritesFolder,
                                    qsizetype maxFolders = kMaxFavoritesFolders);

} // namespace linkbar::favorites
