#pragma once

#include "browsers/BrowserBookmarks.h"
#include "favorites/FavoritesCategory.h"
#include "model/AddressBook.h"

namespace linkbar::browsers {

// The Favorites category's entries made from a browser's links, in the browser's order: each
// named by its title (or its address) as the link rule makes names, addressed by its URL. Where
// two or more links would bear the same name, each of them is named by the last two folders it
// lies in and its name ("工具栏/开发/Qt"), each folder's name cut as a link's name is, so that
// they can be told apart. No more than `maxEntries`, with no more than `maxBytes` of names and
// addresses.
favorites::FavoritesEntries favoritesEntries(const BrowserBookmarks& bookmarks,
                                             qsizetype maxEntries = favorites::kMaxFavoritesEntries,
                                             qsizetype maxBytes = favorites::kMaxFavoritesBytes);

// Replaces the category (favorites::ReplaceFavoritesCategory) with the browser's links.
void RebuildFavoritesFromBrowser(AddressBook& book, const BrowserBookmarks& bookmarks,
                                 qsizetype maxEntries = favorites::kMaxFavoritesEntries);
// The same with the entries favoritesEntries made beforehand, in the browser's order.
void RebuildFavoritesWithEntries(AddressBook& book, favorites::FavoritesEntries entries);

} // namespace linkbar::browsers
