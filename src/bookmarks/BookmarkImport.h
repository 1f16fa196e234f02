#pragma once

#include "bookmarks/BookmarkFile.h"
#include "model/AddressBook.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace linkbar::bookmarks {

// What importing a bookmark file adds to the address book: one category per folder that holds
// links, named by the folder's path ("书签栏/开发"), and one named after the file for the links
// at its top; every link whose address the link rule accepts becomes an entry.
class BookmarkImport
{
public:
    // A category's name is cut to this many characters: a path of many folders makes a long one.
    static constexpr qsizetype kLongestCategoryName = 255;
    // An import adds no more than this many bytes of entry names and addresses to the data
    // files; the links past it are left out (`cut`). A real one adds a few hundred kilobytes.
    static constexpr qsizetype kLargestImport = qsizetype{64} * 1024 * 1024;

    struct Category
    {
        QByteArray name;
        std::vector<std::pair<QByteArray, QByteArray>> entries; // name, address
    };

    // `fileTitle` names the category of the links at the top (the file's name less its
    // extension). No more than `largest` bytes of entry names and addresses are taken.
    BookmarkImport(const BookmarkFile& file, const QString& fileTitle,
                   qsizetype largest = kLargestImport);

    const std::vector<Category>& categories() const { return m_categories; }
    // The number of entries the import adds.
    int entryCount() const { return m_entryCount; }
    // Links were left out: their names and addresses would have gone past kLargestImport.
    bool cut() const { return m_cut; }

    // Adds the categories after all others, each with its entries, through the address book's
    // operations. Answers the last category added, or nullptr when there was none.
    AddressBook::AddResult addTo(AddressBook& book) const;

private:
    std::vector<Category> m_categories;
    int m_entryCount = 0;
    bool m_cut = false;
};

} // namespace linkbar::bookmarks
