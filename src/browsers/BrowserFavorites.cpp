#include "browsers/BrowserFavorites.h"

#include "bookmarks/LinkRule.h"
#include "platform/TextCodec.h"

#include <QHash>
#include <algorithm>
#include <cstdio>

namespace linkbar::browsers {

std::vector<std::pair<QByteArray, QByteArray>> favoritesEntries(const BrowserBookmarks& bookmarks,
                                                                qsizetype maxEntries)
{
    std::vector<std::pair<QByteArray, QByteArray>> entries;
    const size_t count =
        std::min(bookmarks.links.size(), size_t(std::max<qsizetype>(maxEntries, 0)));
    if (count < bookmarks.links.size()) {
        std::fprintf(stderr,
                     "linkbar: the browser holds more than %lld links; the rest are left out\n",
                     static_cast<long long>(maxEntries));
    }
    entries.reserve(count);
    QHash<QByteArray, int> uses;
    for (size_t i = 0; i < count; ++i) {
        const BrowserBookmarks::Link& link = bookmarks.links[i];
        QByteArray name = bookmarks::linkName(link.title, link.address);
        ++uses[name];
        entries.emplace_back(std::move(name), link.address);
    }
    for (size_t i = 0; i < count; ++i) {
        QByteArray& name = entries[i].first;
        if (uses.value(name) < 2)
            continue;
        const QStringList& path = bookmarks.links[i].path;
        if (!path.isEmpty())
            name.prepend(platform::toAnsi(path.join(QLatin1Char('/')) + QLatin1Char('/')));
    }
    return entries;
}

void RebuildFavoritesFromBrowser(AddressBook& book, const BrowserBookmarks& bookmarks,
                                 qsizetype maxEntries)
{
    RebuildFavoritesWithEntries(book, favoritesEntries(bookmarks, maxEntries));
}

void RebuildFavoritesWithEntries(AddressBook& book,
                                 std::vector<std::pair<QByteArray, QByteArray>> entries)
{
    const QByteArray& categoryName = favorites::favoritesCategoryName();
    if (Node* old = book.FindLastByText(categoryName))
        book.DeleteNode(old);
    Node* category = book.AddFirstCategory(categoryName).node;
    // Each becomes the first child in turn: given last first, they stand in the browser's order.
    std::reverse(entries.begin(), entries.end());
    // As with the folder's files, no message: out-of-step data files leave entries without
    // addresses.
    const Status added = book.AddFirstEntries(category, entries);
    Q_UNUSED(added);
}

} // namespace linkbar::browsers
