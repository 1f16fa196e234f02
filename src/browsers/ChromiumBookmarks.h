#pragma once

#include "browsers/BrowserBookmarks.h"
#include "model/Status.h"
#include "platform/DiskFiles.h"

#include <QByteArray>
#include <QString>

namespace linkbar::browsers {

// The bookmarks of a Chromium-family browser (Chromium, Chrome, Brave, Edge, Vivaldi): the JSON
// file "Bookmarks" in a profile folder, with the roots bookmark_bar, other and synced.
class ChromiumBookmarks
{
public:
    // A larger file is not read.
    static constexpr qint64 kLargestFile = platform::DiskFiles::kLargestForeignFile;

    // Appends the links of the bookmarks bar, the other bookmarks and the mobile bookmarks, in
    // that order, to `out`.
    [[nodiscard]] static Status read(const QString& bookmarksFile, BrowserBookmarks& out);
    [[nodiscard]] static Status parse(const QByteArray& json, BrowserBookmarks& out);
};

} // namespace linkbar::browsers
