#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace linkbar::bookmarks {

// Links longer than this are not kept: no address is that long, but a dragged text may be.
inline constexpr int kLongestLink = 4096;
// A name made from a link is cut to this many characters.
inline constexpr int kLongestName = 80;

// What a link handed to the side bar (dropped, or read from a bookmark file) becomes as an
// entry's address, in the bytes the address book holds. Addresses with the schemes http, https,
// ftp and mailto are kept as they are; those holding characters GBK cannot hold are written
// with percent escapes instead, so that they still lead to the same place. A file: URL of an
// existing file becomes the file's path. Anything else (javascript:, data:, text with line
// breaks, very long text) gives an empty result: the link is refused.
QByteArray linkAddress(const QString& link);
// The same rule without linkAddress's shortcut for plain http and https addresses: the same
// answers, only slower. Tests hold the two side by side.
QByteArray linkAddressByFullRule(const QString& link);

// A name brought in from elsewhere (a link's title, a folder's name) as the side bar keeps it: runs
// of blanks and line breaks made single spaces, the other control characters (C0, DEL) and the
// marks that turn the direction of text (U+202A-U+202E, U+2066-U+2069) left out, so that a name
// neither moves a terminal's cursor nor reads backwards ("gpj.exe" shown as "exe.jpg"); then cut
// to `longest` characters, never inside a character. Of a longer text only the first `longest` * 4
// characters are looked at: a name of a megabyte costs no more than a short one.
QString plainName(QStringView text, qsizetype longest);

// The name of an entry made from a link: its title as plainName makes it, or, without a title,
// the address less its scheme; cut to kLongestName characters. Characters GBK cannot hold become
// '?', as everywhere the user's text is stored. The name is an imported one (see importedName).
QByteArray linkName(const QString& title, const QByteArray& address);

// A name brought in from elsewhere (a link's, a bookmark folder's), in the bytes the address book
// holds: the name "IE收藏夹" belongs to the category the Favorites folder fills, which is rebuilt
// by deleting the last node of that name; such a name gets kImportedSuffix.
QByteArray importedName(const QByteArray& name);

inline const char kImportedSuffix[] = " (导入)";

} // namespace linkbar::bookmarks
