#pragma once

#include "browsers/BrowserBookmarks.h"
#include "model/Status.h"

#include <QString>

namespace linkbar::browsers {

// Firefox's bookmarks in a profile's places.sqlite. The database is opened read-only and
// immutable, so that a running Firefox, which keeps it locked, neither blocks the reading nor
// notices it. When a write-ahead log stands beside it (changes Firefox has not yet moved into
// the database) or the database cannot be opened in place, a copy of both in a temporary folder
// is read instead: both together no larger than kLargestCopy, in a folder of the user's own that
// is removed after the reading.
class FirefoxPlaces
{
public:
    // At most this many rows of moz_bookmarks, and of the places they lead to, are read; and no
    // more of their addresses, and of their titles, than kMostBrowserText characters each.
    static constexpr int kMaxRows = 1000000;
    // A database larger than this is not copied.
    static constexpr qint64 kLargestCopy = qint64{1024} * 1024 * 1024;

    // Appends the links of the menu, toolbar, other and mobile roots, in that order, to `out`.
    [[nodiscard]] static Status read(const QString& placesFile, BrowserBookmarks& out);

    // The database in place, as it stands in its file (a write-ahead log beside it is not
    // read); fails when the driver cannot open it so.
    [[nodiscard]] static Status readInPlace(const QString& placesFile, BrowserBookmarks& out);

private:
    static Status readDatabase(const QString& databaseName, const QString& options,
                               BrowserBookmarks& out);
};

} // namespace linkbar::browsers
