#pragma once

#include "bookmarks/BookmarkFile.h"
#include "model/AddressBook.h"

namespace linkbar::browsers {

// The duplicate rule of an import into the user's own categories: a link whose address an entry
// of the book already holds is not imported again, nor is a second link with the same address.
// The Favorites category does not count: it is rebuilt from its source on every show.
class BrowserImport
{
public:
    // Leaves out of `file` the links the rule skips; answers how many it left out. Addresses are
    // compared as the link rule makes them; links the rule refuses stay, for the import to skip.
    static int dropDuplicates(bookmarks::BookmarkFile& file, const AddressBook& book);

    // "导入 N 个, 跳过 M 个重复"
    static QString summary(int imported, int skipped);
};

} // namespace linkbar::browsers
