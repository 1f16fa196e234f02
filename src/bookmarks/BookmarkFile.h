#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <vector>

namespace linkbar::bookmarks {

// A bookmark file in the format every browser exports (<!DOCTYPE NETSCAPE-Bookmark-file-1>):
// folders of links, nested to any depth.
//
// The file comes from elsewhere, and is read in one pass, in time and memory linear in its size.
// Real exports nest folders a dozen levels deep and hold a few thousand links; the limits below
// lie far beyond that. A folder deeper than kDeepestFolder, or one past kMostFolders, is not kept
// as a folder of its own: its links go to the folder it lies in (`flattened`). Links past
// kMostLinks are left out, and the reading stops there (`cut`).
struct BookmarkFile
{
    static constexpr int kDeepestFolder = 256;
    static constexpr std::size_t kMostFolders = 10000;
    static constexpr std::size_t kMostLinks = 100000;
    // Of a name, no more than this many bytes are read: a name is cut to a few dozen characters
    // when it becomes an entry's or a category's.
    static constexpr qsizetype kLongestNameBytes = qsizetype{16} * 1024;

    struct Link
    {
        QString title;
        QString href;
    };
    struct Folder
    {
        QString name;    // "" at the top
        int parent = -1; // the index of the folder it lies in; -1 at the top
        int depth = 0;   // 0 at the top
        std::vector<Link> links;
    };

    // The top of the file first, then every folder in the order the file opens them; a folder
    // always comes after the one it lies in.
    std::vector<Folder> folders;
    bool flattened = false;
    bool cut = false;

    // The names of the folders the folder lies in, and its own; empty at the top.
    QStringList path(std::size_t folder) const;

    // Whether the bytes start as such a file does (a byte-order mark and blanks aside).
    static bool looksLikeOne(QByteArrayView bytes);

    // Reads the folders and links of the file, or nothing when the bytes are not such a file.
    // The text is read in the charset the file's META line declares, else as UTF-8 when the
    // bytes are valid UTF-8, else as GBK. Character references (&amp;, &#20013;, ...) in names
    // and addresses are resolved.
    static std::optional<BookmarkFile> parse(QByteArrayView bytes);
};

} // namespace linkbar::bookmarks
