/*
 * Turns the folders of a parsed bookmark file into flat categories, then adds those to the address
 * book in a separate step. The constructor does all the judging, naming and cutting without an
 * address book, so the outcome can be looked at before addTo writes it. Categories keep the file's
 * folder order, and nesting survives only in their names.
 */
#include "bookmarks/BookmarkImport.h"

#include "bookmarks/LinkRule.h"
#include "platform/TextCodec.h"

namespace linkbar::bookmarks {

BookmarkImport::BookmarkImport(const BookmarkFile& file, const QString& fileTitle,
                               qsizetype largest)
{
    std::vector<std::size_t> chain;
    qsizetype bytes = 0;
    for (std::size_t i = 0; i < file.folders.size() && !m_cut; ++i) {
        const BookmarkFile::Folder& folder = file.folders[i];
        Category category;
        for (const BookmarkFile::Link& link : folder.links) {
            const QByteArray address = linkAddress(link.href);
            if (address.isEmpty())
                continue;
            QByteArray entryName = linkName(link.title, address);
            // Tested before the link is taken: with `largest` 100 and 90 bytes held, a link of 12
            // ends the import. The links gathered before it still form a category below.
            if (bytes + entryName.size() + address.size() > largest) {
                m_cut = true;
                break;
            }
            bytes += entryName.size() + address.size();
            category.entries.emplace_back(std::move(entryName), address);
        }
        if (category.entries.empty())
            continue;
        // The folder's path from the top down, no longer than a name is kept.
        chain.clear();
        // A parent's index is smaller than its folder's, so the walk ends at 0, the top.
        for (std::size_t at = i; at > 0; at = std::size_t(file.folders[at].parent))
            chain.push_back(at);
        QString name = i == 0 ? plainName(fileTitle, kLongestCategoryName) : QString();
        for (auto at = chain.rbegin(); at != chain.rend() && name.size() <= kLongestCategoryName;
             ++at) {
            if (at != chain.rbegin())
                name += QLatin1Char('/');
            name += plainName(file.folders[*at].name, kLongestCategoryName);
        }
        if (name.size() > kLongestCategoryName) {
            name.truncate(kLongestCategoryName);
            if (name.back().isHighSurrogate())
                name.chop(1);
        }
        // Comes after the cut, so that a suffix added here stays whole.
        category.name = importedName(platform::toAnsi(name));
        m_entryCount += int(category.entries.size());
        m_categories.push_back(std::move(category));
    }
}

// Stops at the first failure and does not take back the categories added before it.
AddressBook::AddResult BookmarkImport::addTo(AddressBook& book) const
{
    AddressBook::AddResult last;
    for (const Category& category : m_categories) {
        last = book.AddCategory(category.name);
        if (!last.status)
            return last;
        last.status = book.AddEntries(last.node, category.entries);
        if (!last.status)
            return last;
    }
    return last;
}

} // namespace linkbar::bookmarks
