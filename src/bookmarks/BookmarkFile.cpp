#include "bookmarks/BookmarkFile.h"

#include "bookmarks/HtmlText.h"
#include "bookmarks/LinkRule.h"
#include "platform/TextCodec.h"

#include <QStringDecoder>
#include <algorithm>
#include <functional>
#include <memory>

namespace linkbar::bookmarks {

namespace {

// The file is scanned as bytes: its markup is ASCII, and in the charsets it comes in (UTF-8,
// GBK and the like) no byte of a non-ASCII character is one of the ASCII characters the markup
// uses. Only the names and addresses are decoded.
using PieceDecoder = std::function<QString(QByteArrayView)>;

const char kDoctype[] = "<!DOCTYPE NETSCAPE-Bookmark-file-1";
const char kUtf8Mark[] = "\xEF\xBB\xBF";
// The charset is declared in the head.
constexpr qsizetype kHeadBytes = 4096;
// Of an address, no more than this many bytes: it still holds more than the longest link kept
// when it holds that many bytes, however many references it is written with.
constexpr qsizetype kLongestAddressBytes = qsizetype{11} * kLongestLink + 11;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool sameLetters(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && qstrnicmp(a.data(), b.data(), size_t(a.size())) == 0;
}

// Where `what` starts from `from` on, in any letter case, or -1.
qsizetype findLetters(QByteArrayView text, QByteArrayView what, qsizetype from)
{
    const char first[] = {char(QChar::toLower(uchar(what[0]))),
                          char(QChar::toUpper(uchar(what[0])))};
    for (qsizetype i = from; i + what.size() <= text.size(); ++i) {
        const char c = text[i];
        if ((c == first[0] || c == first[1]) && sameLetters(text.sliced(i, what.size()), what))
            return i;
    }
    return -1;
}

QByteArrayView withoutMarkAndBlanks(QByteArrayView bytes)
{
    if (bytes.startsWith(QByteArrayView(kUtf8Mark)))
        bytes = bytes.sliced(3);
    qsizetype i = 0;
    while (i < bytes.size() && isBlank(bytes[i]))
        ++i;
    return bytes.sliced(i);
}

// The charset the head declares ("charset=gb2312"), or "".
QByteArray declaredCharset(QByteArrayView bytes)
{
    const QByteArrayView head = bytes.first(std::min(bytes.size(), kHeadBytes));
    const qsizetype at = findLetters(head, "charset", 0);
    if (at < 0)
        return QByteArray();
    qsizetype i = at + 7;
    while (i < head.size() && isBlank(head[i]))
        ++i;
    if (i >= head.size() || head[i] != '=')
        return QByteArray();
    ++i;
    while (i < head.size() && (isBlank(head[i]) || head[i] == '"' || head[i] == '\''))
        ++i;
    const qsizetype start = i;
    while (i < head.size() && (isNameCharacter(head[i]) || head[i] == '-' || head[i] == '_' ||
                               head[i] == '.' || head[i] == ':'))
        ++i;
    return head.sliced(start, i - start).toByteArray();
}

// How the pieces of the file become text. (A file in UTF-16 does not start as a bookmark file
// does, and never gets here.)
PieceDecoder pieceDecoder(QByteArrayView bytes)
{
    const auto utf8 = [](QByteArrayView piece) { return QString::fromUtf8(piece); };
    if (bytes.startsWith(QByteArrayView(kUtf8Mark)))
        return utf8;
    const QByteArray charset = declaredCharset(bytes);
    if (!charset.isEmpty()) {
        auto decoder = std::make_shared<QStringDecoder>(charset.constData());
        if (decoder->isValid()) {
            const QByteArray lower = charset.toLower();
            if (lower == "utf-8" || lower == "utf8")
                return utf8;
            return [decoder](QByteArrayView piece) {
                decoder->resetState();
                return QString(decoder->decode(piece));
            };
        }
    }
    if (QUtf8StringView(bytes).isValidUtf8())
        return utf8;
    return [](QByteArrayView piece) { return platform::fromAnsi(piece.toByteArray()); };
}

// Where the closing tag `</name` starts from pos on, in any letter case, or the end.
qsizetype closingTag(QByteArrayView text, qsizetype pos, QByteArrayView name)
{
    while ((pos = text.indexOf('<', pos)) >= 0) {
        const qsizetype after = pos + 2 + name.size();
        if (after <= text.size() && text[pos + 1] == '/' &&
            sameLetters(text.sliced(pos + 2, name.size()), name) &&
            (after == text.size() || !isNameCharacter(text[after])))
            return pos;
        ++pos;
    }
    return text.size();
}

// The text between a tag and its closing tag, with any tags inside left out.
QString textUntil(QByteArrayView text, qsizetype& pos, QByteArrayView closing,
                  const PieceDecoder& decode)
{
    const qsizetype end = closingTag(text, pos, closing);
    const QByteArrayView inside = text.sliced(pos, end - pos);
    pos = end;
    if (!inside.contains('<'))
        return resolveReferences(
                   decode(inside.first(std::min(inside.size(), BookmarkFile::kLongestNameBytes))))
            .simplified();
    QByteArray plain;
    bool inTag = false;
    for (const char c : inside) {
        if (plain.size() == BookmarkFile::kLongestNameBytes)
            break;
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            plain += c;
    }
    return resolveReferences(decode(plain)).simplified();
}

struct Tag
{
    QByteArrayView name; // "/DL" for a closing tag
    QByteArrayView attributes;

    bool is(QByteArrayView n) const { return sameLetters(name, n); }
};

// Reads the tag that starts at pos (a '<'), and moves pos past it. Quoted attribute values may
// hold a '>'.
Tag readTag(QByteArrayView text, qsizetype& pos)
{
    const qsizetype size = text.size();
    Tag tag;
    qsizetype i = pos + 1;
    const qsizetype nameStart = i;
    if (i < size && text[i] == '/')
        ++i;
    while (i < size && isNameCharacter(text[i]))
        ++i;
    tag.name = text.sliced(nameStart, i - nameStart);
    const qsizetype attributesStart = i;
    // To the first '>' that stands outside quotes, jumping from quote to quote: every byte is
    // looked at once.
    while (i < size && text[i] != '>') {
        if (text[i] == '"' || text[i] == '\'') {
            const qsizetype shut = text.indexOf(text[i], i + 1);
            i = shut < 0 ? size : shut + 1;
        } else {
            ++i;
        }
    }
    tag.attributes = text.sliced(attributesStart, i - attributesStart);
    pos = std::min(i + 1, size);
    return tag;
}

// The value of an attribute: name="value", name='value' or name=value.
QString attribute(QByteArrayView attributes, QByteArrayView wanted, const PieceDecoder& decode)
{
    const qsizetype size = attributes.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < size && isBlank(attributes[i]))
            ++i;
    };
    while (i < size) {
        skipBlanks();
        const qsizetype nameStart = i;
        while (i < size && !isBlank(attributes[i]) && attributes[i] != '=')
            ++i;
        const QByteArrayView name = attributes.sliced(nameStart, i - nameStart);
        skipBlanks();
        if (i >= size || attributes[i] != '=') {
            if (i == nameStart)
                ++i;
            continue;
        }
        ++i;
        skipBlanks();
        qsizetype valueStart = i;
        qsizetype valueEnd;
        if (i < size && (attributes[i] == '"' || attributes[i] == '\'')) {
            ++valueStart;
            valueEnd = attributes.indexOf(attributes[i], valueStart);
            if (valueEnd < 0)
                valueEnd = size;
            i = std::min(valueEnd + 1, size);
        } else {
            while (i < size && !isBlank(attributes[i]))
                ++i;
            valueEnd = i;
        }
        if (sameLetters(name, wanted))
            return resolveReferences(decode(attributes.sliced(
                valueStart, std::min(valueEnd - valueStart, kLongestAddressBytes))));
    }
    return QString();
}

} // namespace

bool BookmarkFile::looksLikeOne(QByteArrayView bytes)
{
    const QByteArrayView start = withoutMarkAndBlanks(bytes);
    const QByteArrayView doctype(kDoctype);
    return start.size() >= doctype.size() && sameLetters(start.first(doctype.size()), doctype);
}

QStringList BookmarkFile::path(std::size_t folder) const
{
    QStringList names;
    for (int at = int(folder); at > 0; at = folders[size_t(at)].parent)
        names.prepend(folders[size_t(at)].name);
    return names;
}

std::optional<BookmarkFile> BookmarkFile::parse(QByteArrayView bytes)
{
    if (!looksLikeOne(bytes))
        return std::nullopt;
    const PieceDecoder decode = pieceDecoder(bytes);
    const QByteArrayView text = bytes;

    BookmarkFile file;
    file.folders.emplace_back();
    std::size_t links = 0;
    // The folder each open list belongs to; a list with no heading before it, or one past the
    // limits, belongs to the folder around it.
    std::vector<int> open{0};
    std::optional<QString> heading;
    qsizetype pos = 0;
    while ((pos = text.indexOf('<', pos)) >= 0) {
        if (text.sliced(pos).startsWith("<!--")) {
            const qsizetype end = text.indexOf("-->", pos + 4);
            pos = end < 0 ? text.size() : end + 3;
            continue;
        }
        const Tag tag = readTag(text, pos);
        if (tag.is("H3")) {
            heading = textUntil(text, pos, "H3", decode);
        } else if (tag.is("DL")) {
            const int around = open.back();
            if (heading && (file.folders[size_t(around)].depth == kDeepestFolder ||
                            file.folders.size() == kMostFolders)) {
                file.flattened = true;
                heading.reset();
            }
            if (heading) {
                Folder folder;
                folder.name = std::move(*heading);
                folder.parent = around;
                folder.depth = file.folders[size_t(around)].depth + 1;
                file.folders.push_back(std::move(folder));
                open.push_back(int(file.folders.size() - 1));
                heading.reset();
            } else {
                open.push_back(around);
            }
        } else if (tag.is("/DL")) {
            if (open.size() > 1)
                open.pop_back();
        } else if (tag.is("A")) {
            if (links == kMostLinks) {
                file.cut = true;
                break;
            }
            Link link;
            link.href = attribute(tag.attributes, "HREF", decode);
            link.title = textUntil(text, pos, "A", decode);
            file.folders[size_t(open.back())].links.push_back(std::move(link));
            ++links;
        }
    }
    return file;
}

} // namespace linkbar::bookmarks
