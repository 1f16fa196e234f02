#pragma once

#include "model/AddressBook.h"

#include <QStringList>

namespace linkbar::favorites {

inline const char kFavoritesCategoryName[] = "IE收藏夹";

// The Favorites category's name as the address book holds it (GBK).
QByteArray favoritesCategoryName();

// Replaces the last node named "IE收藏夹" with a new first category of that name holding one
// entry per file of `folders` (each folder's files sorted by name, the last file gathered
// first), named after the file less its last four bytes (the extension) and addressed by its full
// path. Hidden and system files, and files whose path holds a line break, are left out. Never
// reports anything.
void RebuildFavoritesCategory(AddressBook& book, const QStringList& folders);

} // namespace linkbar::favorites
