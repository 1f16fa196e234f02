/*
 * Picks the bookmarks file's name by the profile's kind alone and joins it to the folder, without
 * touching the disk.
 */
#include "browsers/BrowserProfile.h"

#include <QDir>

namespace linkbar::browsers {

QString BrowserProfile::bookmarksFile() const
{
    return QDir(folder).filePath(kind == Kind::Firefox ? QStringLiteral("places.sqlite")
                                                       : QStringLiteral("Bookmarks"));
}

} // namespace linkbar::browsers
