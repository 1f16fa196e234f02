#include "bookmarks/BookmarkImport.h"

#include "bookmarks/LinkRule.h"
#include "platform/TextCodec.h"

namespace linkbar::bookmarks {

BookmarkImport::BookmarkImport(const BookmarkFile& file, const QString& fileTitle)
{
    for (const BookmarkFile::Folder& folder : file.folders) {
        Category category;
        for (const BookmarkFile::Link& link : folder.links) {
            const QByteArray address = linkAddress(link.href);
            if (!address.isEmpty())
                category.entries.emplace_back(linkName(link.title, address), address);
        }
        if (category.entries.empty())
            continue;
        QStringList path;
        for (const QString& name : folder.path)
            path << name.simplified();
        const QString name = folder.path.isEmpty() ? fileTitle : path.join(QLatin1Char('/'));
        category.name = platform::toAnsi(name.simplified());
        m_entryCount += int(category.entries.size());
        m_categories.push_back(std::move(category));
    }
}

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
