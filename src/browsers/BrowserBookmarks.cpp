#include "browsers/BrowserBookmarks.h"

#include "bookmarks/LinkRule.h"
#include "browsers/ChromiumBookmarks.h"
#include "browsers/FirefoxPlaces.h"

#include <QHash>

namespace linkbar::browsers {

bool BrowserBookmarks::add(const QStringList& path, const QString& title, const QString& url)
{
    if (links.size() >= size_t(kMaxBrowserLinks) || isCancelled())
        return false;
    QByteArray address = bookmarks::linkAddress(url);
    if (!address.isEmpty())
        links.push_back(Link{path, title, url, std::move(address)});
    return true;
}

bookmarks::BookmarkFile BrowserBookmarks::toBookmarkFile() const
{
    // The top first, for links outside every folder; then one folder per folder path, in the
    // order its first link comes, named by the whole path.
    bookmarks::BookmarkFile file;
    file.folders.push_back(bookmarks::BookmarkFile::Folder{});
    QHash<QStringList, size_t> folderAt;
    for (const Link& link : links) {
        size_t index = 0;
        if (!link.path.isEmpty()) {
            auto found = folderAt.constFind(link.path);
            if (found == folderAt.constEnd()) {
                index = file.folders.size();
                folderAt.insert(link.path, index);
                bookmarks::BookmarkFile::Folder folder;
                folder.name = link.path.join(QLatin1Char('/'));
                folder.parent = 0;
                folder.depth = 1;
                file.folders.push_back(std::move(folder));
            } else {
                index = *found;
            }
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
