#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace linkbar::bookmarks {

// A bookmark file in the format every browser exports (<!DOCTYPE NETSCAPE-Bookmark-file-1>):
// folders of links, nested to any depth.
struct BookmarkFile
{
    struct Link
    {
        QString title;
        QString href;
    };
    struct Folder
    {
        QStringList path; // the names of the folders it lies in, and its own; empty at the top
        std::vector<Link> links;
    };

    // The top of the file first, then every folder in the order the file opens them.
    std::vector<Folder> folders;

    // Whether the bytes start as such a file does (a byte-order mark and blanks aside).
    static bool looksLikeOne(QByteArrayView bytes);

    // Reads the folders and links of the file, or nothing when the bytes are not such a file.
    // The text is read in the charset the file's META line declares, else as UTF-8 when the
    // bytes are valid UTF-8, else as GBK. Character references (&amp;, &#20013;, ...) in names
    // and addresses are resolved.
    static std::optional<BookmarkFile> parse(QByteArrayView bytes);
};

} // namespace linkbar::bookmarks
