// Temporary: replaced as the Favorites import lands.
#include "favorites/FavoritesCategory.h"
#include "favorites/FolderTree.h"

namespace linkbar::favorites {
QStringList& ListFolderTree(const QString&, QStringList& l) { return l; }
QStringList CollectFavoritesFolders(const QString&) { return {}; }
void RebuildFavoritesCategory(AddressBook&, const QStringList&) {}
} // namespace linkbar::favorites
