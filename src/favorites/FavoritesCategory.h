#pragma once

#include "model/AddressBook.h"

#include <QByteArray>
#include <QStringList>
#include <utility>
#include <vector>

namespace linkbar::favorites {

inline const char kFavoritesCategoryName[] = "IE收藏夹";

// The Favorites category's name as the address book holds it (GBK).
const QByteArray& favoritesCategoryName();

// Whether `node` bears the Favorites category's name. The category is rebuilt from its source on
// every show: a node of that name is not renamed in place, and neither it nor anything inside it
// is dragged, nor is anything dropped into it.
bool isFavoritesCategory(const Node* node);
// Whether `node` is such a node or lies inside one.
bool inFavoritesCategory(const Node* node);

// At most this many files become entries: a real Favorites folder holds hundreds, and every
// entry is a line in both data files. Beyond it the rest are left out with a warning on stderr.
inline constexpr qsizetype kMaxFavoritesEntries = 20000;
// Nor do the entries' names and addresses together take more bytes than this: a real category
// takes a few megabytes at the entries' limit.
inline constexpr qsizetype kMaxFavoritesBytes = qsizetype{16} * 1024 * 1024;

// The Favorites category's entries, in the order the category shows them: a name and an
// address each, GBK bytes.
using FavoritesEntries = std::vector<std::pair<QByteArray, QByteArray>>;

// The category a rebuild replaces: the last category named "IE收藏夹", or nullptr. Only a
// category: a rebuild makes one, and an entry of that name (the user's own, or a Favorites file
// named so) is the user's and stays.
Node* replacedFavoritesCategory(const AddressBook& book);

// Replaces replacedFavoritesCategory() with a new first category of that name holding `entries`
// in their order: the one replacement of the category, whichever source its entries come from.
// Reports nothing: when out-of-step data files leave no room for the lines, the entries stand
// without addresses and opening them does nothing.
void ReplaceFavoritesCategory(AddressBook& book, FavoritesEntries entries);

// Replaces the category as ReplaceFavoritesCategory does, with one entry per file of `folders`
// (each folder's files sorted by name, the last file gathered first), named after the file less
// its last four bytes (the extension) and addressed by its full path. Hidden and system files,
// and files whose path holds a line break, are left out. Only the first `maxEntries` files
// gathered are taken, and no more than `maxBytes` of names and addresses. A path GBK cannot hold
// is kept as its file:// URL. Reports nothing but a warning when files are left out.
void RebuildFavoritesCategory(AddressBook& book, const QStringList& folders,
                              qsizetype maxEntries = kMaxFavoritesEntries,
                              qsizetype maxBytes = kMaxFavoritesBytes);

} // namespace linkbar::favorites
