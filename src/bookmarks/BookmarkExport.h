#pragma once

#include "model/AddressBook.h"
#include "model/Status.h"

#include <QByteArray>
#include <QString>

namespace linkbar::bookmarks {

// The address book as a bookmark file browsers import (<!DOCTYPE NETSCAPE-Bookmark-file-1>),
// in UTF-8 with its META charset line: every category a folder, every entry a link, an address
// that is a file path a file:// URL. An entry with entries below it (a tree file may hold
// deeper levels) is a link followed by a folder of the same name holding them.
class BookmarkExport
{
public:
    static QByteArray toHtml(const AddressBook& book);

    // Writes toHtml(book) to the file at `path`, replacing it only once it is complete.
    static Status writeFile(const AddressBook& book, const QString& path);

    // The href of an entry's address: a path becomes a file:// URL, anything else stays.
    static QString href(const QString& address);
};

} // namespace linkbar::bookmarks
