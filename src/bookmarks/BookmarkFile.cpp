#include "bookmarks/BookmarkFile.h"

#include "platform/TextCodec.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

namespace linkbar::bookmarks {

namespace {

const char kDoctype[] = "<!DOCTYPE NETSCAPE-Bookmark-file-1";
const char kUtf8Mark[] = "\xEF\xBB\xBF";

QByteArrayView withoutMarkAndBlanks(QByteArrayView bytes)
{
    if (bytes.startsWith(QByteArrayView(kUtf8Mark)))
        bytes = bytes.sliced(3);
    qsizetype i = 0;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.sliced(i);
}

QString resolveReferences(QStringView text)
{
    qsizetype amp = text.indexOf(u'&');
    if (amp < 0)
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype done = 0;
    for (; amp >= 0; amp = text.indexOf(u'&', amp + 1)) {
        const qsizetype semi = text.indexOf(u';', amp + 1);
        if (semi < 0)
            break;
        if (semi - amp > 10)
            continue;
        const QStringView name = text.sliced(amp + 1, semi - amp - 1);
        char32_t code = 0;
        if (name == u"amp")
            code = '&';
        else if (name == u"lt")
            code = '<';
        else if (name == u"gt")
            code = '>';
        else if (name == u"quot")
            code = '"';
        else if (name == u"apos")
            code = '\'';
        else if (name == u"nbsp")
            code = ' ';
        else if (name.startsWith(u'#')) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            const uint value = hex ? name.sliced(2).toUInt(&ok, 16) : name.sliced(1).toUInt(&ok);
            if (ok && value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF))
                code = value;
        }
        if (code == 0)
            continue;
        out += text.sliced(done, amp - done);
        out += QString::fromUcs4(&code, 1);
        done = semi + 1;
        amp = semi;
    }
    out += text.sliced(done);
    return out;
}

bool isNameCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Where the closing tag `</name` starts from pos on, in any letter case, or the end.
qsizetype closingTag(QStringView text, qsizetype pos, QLatin1String name)
{
    while ((pos = text.indexOf(u'<', pos)) >= 0) {
        const qsizetype after = pos + 2 + name.size();
        if (after <= text.size() && text[pos + 1] == u'/' &&
            text.sliced(pos + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0 &&
            (after == text.size() || !isNameCharacter(text[after].unicode())))
            return pos;
        ++pos;
    }
    return text.size();
}

// The text between a tag and its closing tag, with any tags inside left out.
QString textUntil(QStringView text, qsizetype& pos, QLatin1String closing)
{
    const qsizetype end = closingTag(text, pos, closing);
    const QStringView inside = text.sliced(pos, end - pos);
    pos = end;
    if (!inside.contains(u'<'))
        return resolveReferences(inside).simplified();
    QString plain;
    bool inTag = false;
    for (const QChar c : inside) {
        if (c == u'<')
            inTag = true;
        else if (c == u'>')
            inTag = false;
        else if (!inTag)
            plain += c;
    }
    return resolveReferences(plain).simplified();
}

struct Tag
{
    QStringView name; // "/DL" for a closing tag
    QStringView attributes;

    bool is(QLatin1String n) const { return name.compare(n, Qt::CaseInsensitive) == 0; }
};

// Reads the tag that starts at pos (a '<'), and moves pos past it. Quoted attribute values may
// hold a '>'.
Tag readTag(QStringView text, qsizetype& pos)
{
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    Tag tag;
    qsizetype i = pos + 1;
    const qsizetype nameStart = i;
    if (i < size && data[i] == u'/')
        ++i;
    while (i < size && isNameCharacter(data[i]))
        ++i;
    tag.name = text.sliced(nameStart, i - nameStart);
    const qsizetype attributesStart = i;
    // To the first '>' that stands outside quotes, jumping from quote to quote.
    for (;;) {
        const qsizetype close = text.indexOf(u'>', i);
        if (close < 0) {
            i = size;
            break;
        }
        const QStringView before = text.sliced(i, close - i);
        const qsizetype dq = before.indexOf(u'"');
        const qsizetype sq = before.indexOf(u'\'');
        if (dq < 0 && sq < 0) {
            i = close;
            break;
        }
        const qsizetype open = i + (dq < 0 ? sq : sq < 0 ? dq : std::min(dq, sq));
        const qsizetype shut = text.indexOf(QChar(data[open]), open + 1);
        if (shut < 0) {
            i = size;
            break;
        }
        i = shut + 1;
    }
    tag.attributes = text.sliced(attributesStart, i - attributesStart);
    pos = std::min(i + 1, size);
    return tag;
}

// The value of an attribute: name="value", name='value' or name=value.
QString attribute(QStringView attributes, QLatin1String wanted)
{
    const qsizetype size = attributes.size();
    qsizetype i = 0;
    auto skipSpaces = [&] {
        while (i < size && attributes[i].isSpace())
            ++i;
    };
    while (i < size) {
        skipSpaces();
        const qsizetype nameStart = i;
        while (i < size && !attributes[i].isSpace() && attributes[i] != u'=')
            ++i;
        const QStringView name = attributes.sliced(nameStart, i - nameStart);
        skipSpaces();
        if (i >= size || attributes[i] != u'=') {
            if (i == nameStart)
                ++i;
            continue;
        }
        ++i;
        skipSpaces();
        qsizetype valueStart = i;
        qsizetype valueEnd;
        if (i < size && (attributes[i] == u'"' || attributes[i] == u'\'')) {
            ++valueStart;
            valueEnd = attributes.indexOf(attributes[i], valueStart);
            if (valueEnd < 0)
                valueEnd = size;
            i = std::min(valueEnd + 1, size);
        } else {
            while (i < size && !attributes[i].isSpace())
                ++i;
            valueEnd = i;
        }
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return resolveReferences(attributes.sliced(valueStart, valueEnd - valueStart));
    }
    return QString();
}

} // namespace

bool BookmarkFile::looksLikeOne(QByteArrayView bytes)
{
    const QByteArrayView start = withoutMarkAndBlanks(bytes);
    const QByteArrayView doctype(kDoctype);
    return start.size() >= doctype.size() &&
           QLatin1String(start.first(doctype.size()))
                   .compare(QLatin1String(doctype), Qt::CaseInsensitive) == 0;
}

QString BookmarkFile::decode(QByteArrayView bytes)
{
    if (bytes.startsWith(QByteArrayView(kUtf8Mark)))
        return QString::fromUtf8(bytes.sliced(3));
    // The declaration stands in the head, in ASCII whatever the charset.
    static const QRegularExpression declared(
        QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(bytes.first(std::min<qsizetype>(bytes.size(), 4096)));
    const QRegularExpressionMatch m = declared.match(head);
    if (m.hasMatch()) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return platform::fromAnsi(bytes.toByteArray());
}

std::optional<BookmarkFile> BookmarkFile::parse(QByteArrayView bytes)
{
    if (!looksLikeOne(bytes))
        return std::nullopt;
    const QString decoded = decode(bytes);
    const QStringView text(decoded);

    BookmarkFile file;
    file.folders.emplace_back();
    // The folder each open list belongs to; a list with no heading before it belongs to the
    // folder around it.
    std::vector<size_t> open{0};
    std::optional<QString> heading;
    qsizetype pos = 0;
    while ((pos = text.indexOf(QLatin1Char('<'), pos)) >= 0) {
        if (text.sliced(pos).startsWith(QLatin1String("<!--"))) {
            const qsizetype end = text.indexOf(QLatin1String("-->"), pos + 4);
            pos = end < 0 ? text.size() : end + 3;
            continue;
        }
        const Tag tag = readTag(text, pos);
        if (tag.is(QLatin1String("H3"))) {
            heading = textUntil(text, pos, QLatin1String("H3"));
        } else if (tag.is(QLatin1String("DL"))) {
            if (heading) {
                Folder folder;
                folder.path = file.folders[open.back()].path;
                folder.path << *heading;
                file.folders.push_back(std::move(folder));
                open.push_back(file.folders.size() - 1);
                heading.reset();
            } else {
                open.push_back(open.back());
            }
        } else if (tag.is(QLatin1String("/DL"))) {
            if (open.size() > 1)
                open.pop_back();
        } else if (tag.is(QLatin1String("A"))) {
            Link link;
            link.href = attribute(tag.attributes, QLatin1String("HREF"));
            link.title = textUntil(text, pos, QLatin1String("A"));
            file.folders[open.back()].links.push_back(std::move(link));
        }
    }
    return file;
}

} // namespace linkbar::bookmarks
