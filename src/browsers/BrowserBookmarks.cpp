/*
 * Gathers the links a browser reader finds and regroups them into the folder form that a bookmark
 * file import takes. The Firefox or Chromium reader is chosen by profile kind, and the links it
 * passes to add() are kept in the order they come. A table from URL to rule-made address, together
 * with a running character count, bounds the memory and lets repeated URLs share one result.
 */
#include "browsers/BrowserBookmarks.h"

#include "bookmarks/BookmarkImport.h"
#include "bookmarks/LinkRule.h"
#include "browsers/ChromiumBookmarks.h"
#include "browsers/FirefoxPlaces.h"

#include <QHash>

namespace linkbar::browsers {

bool BrowserBookmarks::add(const QStringList& path, const QString& title, const QString& url)
{
    if (links.size() >= size_t(kMaxBrowserLinks) || isCancelled())
        return false;
    auto known = m_addresses.constFind(url);
    // A URL is counted and put through the link rule only at its first sight; a refused one is
    // remembered as an empty address.
    if (known == m_addresses.constEnd()) {
        m_text += url.size();
        known = m_addresses.insert(url, bookmarks::linkAddress(url));
    }
    // A refused link is left out, yet the reading goes on while the text is within its limit.
    if (known->isEmpty())
        return m_text <= kMostBrowserText;
    m_text += title.size();
    if (m_text > kMostBrowserText)
        return false;
    // The address's key shares its characters with `url` or with a link added before.
    links.push_back(Link{path, title, known.key(), *known});
    return true;
}

QString BrowserBookmarks::folderName(QStringView name)
{
    return bookmarks::plainName(name, bookmarks::BookmarkImport::kLongestCategoryName);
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
                for (qsizetype i = 0;
                     i < link.path.size() &&
                     folder.name.size() <= bookmarks::BookmarkImport::kLongestCategoryName;
                     ++i) {
                    // The length is checked before each append, so the name can pass the limit by
                    // the last folder added.
                    if (i > 0)
                        folder.name += QLatin1Char('/');
                    folder.name += link.path[i];
                }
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

void BrowserBookmarks::clear()
{
    links.clear();
    m_addresses.clear();
    m_text = 0;
}

Status BrowserBookmarks::read(const BrowserProfile& profile, BrowserBookmarks& out)
{
    // The cancel flag is not cleared here, so one set by the caller beforehand still stops the
    // reader.
    out.clear();
    if (profile.kind == BrowserProfile::Kind::Firefox)
        return FirefoxPlaces::read(profile.bookmarksFile(), out);
    return ChromiumBookmarks::read(profile.bookmarksFile(), out);
}

} // namespace linkbar::browsers
