#pragma once

#include "bookmarks/BookmarkFile.h"
#include "browsers/BrowserProfile.h"
#include "model/Status.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <atomic>
#include <vector>

namespace linkbar::browsers {

// At most this many links are read from one profile; a real one holds thousands.
inline constexpr int kMaxBrowserLinks = 200000;
// Folders nested deeper than this are left out with everything in them.
inline constexpr int kDeepestBrowserFolder = 64;
// At most this many characters of titles and addresses are held while a profile is read; a real
// one holds a few hundred thousand. The reading stops there, as at kMaxBrowserLinks.
inline constexpr qsizetype kMostBrowserText = qsizetype{32} * 1024 * 1024;

// The links of a browser profile in the browser's order (depth first, as its bookmarks menu
// shows them), each with the names of the folders it lies in. The menu, toolbar, other and
// mobile roots are folders of their own, named as the Chinese browsers name them. Only links
// whose address the link rule accepts are kept: separators, place: queries and scripts are not.
struct BrowserBookmarks
{
    struct Link
    {
        QStringList path; // the folders it lies in, its root first, named as folderName makes it
        QString title;
        QString url;
        QByteArray address; // the address as the link rule makes it, GBK bytes
    };
    std::vector<Link> links;
    // Set by whoever started the reading when it is no longer wanted: the readers stop early.
    const std::atomic<bool>* cancelled = nullptr;

    // Adds a link when the link rule accepts its address; answers whether the reading should
    // go on: false once there is no more room, or the reading is no longer wanted. Links with
    // one address share its bytes.
    bool add(const QStringList& path, const QString& title, const QString& url);
    bool isCancelled() const { return cancelled != nullptr && cancelled->load(); }
    // Forgets every link, as before the reading.
    void clear();

    // A folder's name in a link's path: as the link rule makes imported names, no longer than
    // the name of a category the import makes.
    static QString folderName(QStringView name);

    // The links grouped by folder, folders in the order they first hold a link, as a bookmark
    // file holds them: what the bookmark file import takes. Each folder is named by its path,
    // of which no more is kept than a category's name takes.
    bookmarks::BookmarkFile toBookmarkFile() const;

    // Reads a profile's bookmarks. Fails with the reason when its file cannot be read.
    [[nodiscard]] static Status read(const BrowserProfile& profile, BrowserBookmarks& out);

private:
    QHash<QString, QByteArray> m_addresses; // what the link rule made of each address
    qsizetype m_text = 0;                   // the characters of titles and addresses held
};

} // namespace linkbar::browsers
