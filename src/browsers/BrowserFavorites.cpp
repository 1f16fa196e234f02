#include "browsers/BrowserFavorites.h"

#include "bookmarks/BookmarkImport.h"
#include "bookmarks/LinkRule.h"
#include "platform/TextCodec.h"

#include <QHash>
#include <algorithm>
#include <cstdio>

namespace linkbar::browsers {

namespace {

// The folders a link's name is given to tell it from others: the last two it lies in.
constexpr qsizetype kPrefixFolders = 2;
// Two folders and the name, each cut as a link's name is, and the slashes between.
static_assert(bookmarks::kLongestName * (kPrefixFolders + 1) + kPrefixFolders <=
                  bookmarks::BookmarkImport::kLongestCategoryName,
              "a name with its folders is no longer than a name made of a path");

// "开发/Qt/": the last folders of the path, each cut as a link's name is, in GBK.
QByteArray folderPrefix(const QStringList& path)
{
    QString prefix;
    for (qsizetype i = std::max<qsizetype>(0, path.size() - kPrefixFolders); i < path.size(); ++i)
        prefix += bookmarks::plainName(path[i], bookmarks::kLongestName) + QLatin1Char('/');
    return platform::toAnsi(prefix);
}

} // namespace

favorites::FavoritesEntries favoritesEntries(const BrowserBookmarks& bookmarks,
                                             qsizetype maxEntries, qsizetype maxBytes)
{
    favorites::FavoritesEntries entries;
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
    // Links of one folder follow each other: its prefix is made once for them all.
    const QStringList* lastPath = nullptr;
    QByteArray prefix;
    qsizetype bytes = 0;
    for (size_t i = 0; i < count; ++i) {
        QByteArray& name = entries[i].first;
        const QStringList& path = bookmarks.links[i].path;
        if (uses.value(name) > 1 && !path.isEmpty()) {
            if (lastPath == nullptr || *lastPath != path) {
                prefix = folderPrefix(path);
                lastPath = &path;
            }
            name.prepend(prefix);
        }
        bytes += name.size() + entries[i].second.size();
        if (bytes > maxBytes) {
            std::fprintf(stderr,
                         "linkbar: the browser's links take more than %lld bytes; the rest are "
                         "left out\n",
                         static_cast<long long>(maxBytes));
            entries.resize(i);
            break;
        }
    }
    return entries;
}

void RebuildFavoritesFromBrowser(AddressBook& book, const BrowserBookmarks& bookmarks,
                                 qsizetype maxEntries)
{
    RebuildFavoritesWithEntries(book, favoritesEntries(bookmarks, maxEntries));
}

void RebuildFavoritesWithEntries(AddressBook& book, favorites::FavoritesEntries entries)
{
    favorites::ReplaceFavoritesCategory(book, std::move(entries));
}

} // namespace linkbar::browsers
