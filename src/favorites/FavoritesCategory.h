#pragma once

#include "model/AddressBook.h"

#include <QStringList>

namespace linkbar::favorites {

inline const char kFavoritesCategoryName[] = "IE收藏夹";

// Replaces the last node named "IE收藏夹" with a new first category of that name holding one
// entry per file of `folders`. Never reports anything.
void RebuildFavoritesCategory(AddressBook& book, const QStringList& folders);

} // namespace linkbar::favorites
