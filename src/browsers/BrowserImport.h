#pragma once

#include "bookmarks/BookmarkFile.h"
#include "browsers/BrowserProfile.h"
#include "model/AddressBook.h"
#include "model/Status.h"
#include "platform/DiskFiles.h"

#include <QString>
#include <atomic>
#include <vector>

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

    // What an import reads: the folders and links, the name of the category for links at the
    // top, and the file or profile folder they came from.
    struct Source
    {
        bookmarks::BookmarkFile file;
        QString title;
        QString path;
    };
    // A larger bookmark file is not read.
    static constexpr qint64 kLargestBookmarkFile = platform::DiskFiles::kLargestForeignFile;

    // Reads what `source` names: a browser key (its first profile among `profiles`), a profile
    // folder, a browser's bookmarks file (places.sqlite, Bookmarks) or a bookmark file. Should
    // the memory run out, fails with the reason and `out` holds nothing.
    [[nodiscard]] static Status read(const QString& source,
                                     const std::vector<BrowserProfile>& profiles, Source& out);
    // A profile's reading stops early once `cancelled` is set; `out` then holds what was read.
    [[nodiscard]] static Status read(const BrowserProfile& profile, Source& out,
                                     const std::atomic<bool>* cancelled = nullptr);

    struct Result
    {
        int imported = 0;
        int skipped = 0;
        AddressBook::AddResult added; // the last category added
    };
    // Adds a category per folder (the bookmark file import's categories) with the links the
    // duplicate rule keeps.
    static Result importInto(AddressBook& book, Source source);

private:
    static Status readSource(const QString& source, const std::vector<BrowserProfile>& profiles,
                             Source& out);
    static Status readProfile(const BrowserProfile& profile, Source& out,
                              const std::atomic<bool>* cancelled);
};

} // namespace linkbar::browsers
