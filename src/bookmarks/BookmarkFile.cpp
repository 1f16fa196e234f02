#include "bookmarks/BookmarkFile.h"

#include "platform/TextCodec.h"

#include <QRegularExpression>
#include <QStringDecoder>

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
    if (!text.contains(QLatin1Char('&')))
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        const qsizetype semi = c == u'&' ? text.indexOf(QLatin1Char(';'), i + 1) : -1;
        if (semi < 0 || semi - i > 10) {
            out += c;
            ++i;
            continue;
        }
        const QStringView name = text.sliced(i + 1, semi - i - 1);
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
        if (code == 0) {
            out += c;
            ++i;
            continue;
        }
        out += QString::fromUcs4(&code, 1);
        i = semi + 1;
    }
    return out;
}

// The text between a tag and its closing tag, with any tags inside left out.
QString textUntil(QStringView text, qsizetype& pos, QLatin1String closing)
{
    qsizetype end = text.indexOf(closing, pos, Qt::CaseInsensitive);
    if (end < 0)
        end = text.size();
    QString plain;
    bool inTag = false;
    for (const QChar c : text.sliced(pos, end - pos)) {
        if (c == u'<')
            inTag = true;
        else if (c == u'>')
            inTag = false;
        else if (!inTag)
            plain += c;
    }
    pos = end;
    return resolveReferences(plain).simplified();
}

struct Tag
{
    QString name; // upper case, "/DL" for a closing tag
    QStringView attributes;
};

// Reads the tag that starts at pos (a '<'), and moves pos past it. Quoted attribute values may
// hold a '>'.
Tag readTag(QStringView text, qsizetype& pos)
{
    Tag tag;
    qsizetype i = pos + 1;
    const qsizetype nameStart = i;
    if (i < text.size() && text[i] == u'/')
        ++i;
    while (i < text.size() && (text[i].isLetterOrNumber()))
        ++i;
    tag.name = text.sliced(nameStart, i - nameStart).toString().toUpper();
    const qsizetype attributesStart = i;
    QChar quote;
    while (i < text.size()) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            break;
        }
        ++i;
    }
    tag.attributes = text.sliced(attributesStart, i - attributesStart);
    pos = std::min(i + 1, text.size());
    return tag;
}

QString attribute(QStringView attributes, QLatin1String name)
{
    static const QRegularExpression re(
        QStringLiteral("(?:^|\\s)([A-Za-z_:-]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"));
    auto it = re.globalMatch(attributes);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedView(1).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (int group = 2; group <= 4; ++group) {
            if (m.hasCaptured(group))
                return resolveReferences(m.capturedView(group));
        }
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
        if (tag.name == QLatin1String("H3")) {
            heading = textUntil(text, pos, QLatin1String("</H3"));
        } else if (tag.name == QLatin1String("DL")) {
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
        } else if (tag.name == QLatin1String("/DL")) {
            if (open.size() > 1)
                open.pop_back();
        } else if (tag.name == QLatin1String("A")) {
            Link link;
            link.href = attribute(tag.attributes, QLatin1String("HREF"));
            link.title = textUntil(text, pos, QLatin1String("</A"));
            file.folders[open.back()].links.push_back(std::move(link));
        }
    }
    return file;
}

} // namespace linkbar::bookmarks
