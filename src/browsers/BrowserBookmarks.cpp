#include "browsers/BrowserBookmarks.h"

#include "bookmarks/LinkRule.h"
#include "browsers/ChromiumBookmarks.h"
#include "browsers/FirefoxPlaces.h"

#include <QHash>

namespace linkbar::browsers {

bool BrowserBookmarks::add(const QStringList& path, const QString& title, const QString& url)
{
    if (links.size() >= size_t(kMaxBrowserLinks))
        return false;
    QByteArray address = bookmarks::linkAddress(url);
    if (!address.isEmpty())
        links.push_back(Link{path, title, url, std::move(address)});
    return true;
}

bookmarks::BookmarkFile BrowserBookmarks::toBookmarkFile() const
{
    bookmarks::BookmarkFile file;
    QHash<QStringList, size_t> folderAt;
    for (const Link& link : links) {
        auto found = folderAt.constFind(link.path);
        size_t index = 0;
        if (found == folderAt.constEnd()) {
            index = file.folders.size();
            folderAt.insert(link.path, index);
            file.folders.push_back(bookmarks::BookmarkFile::Folder{link.path, {}});
        } else {
            index = *found;
        }
        file.folders[index].links.push_back(bookmarks::BookmarkFile::Link{link.title, link.url});
    }
    return file;
}

Status BrowserBookmarks::read(const BrowserProfile& profile, BrowserBookmarks& out)
{
    out.links.clear();
    if (profile.kind == BrowserProfile::Kind::Firefox)
        return FirefoxPlaces::read(profile.bookmarksFile(), out);
    return ChromiumBookmarks::read(profile.bookmarksFile(), out);
}

} // namespace linkbar::browsers
