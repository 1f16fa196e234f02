#include "bookmarks/LinkRule.h"

#include "favorites/FavoritesCategory.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <optional>

namespace linkbar::bookmarks {

namespace {

bool holdsControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// The scheme before the first colon, in lower case, or "" when the text does not start with one.
QString schemeOf(const QString& link)
{
    const qsizetype colon = link.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return QString();
    QString scheme = link.left(colon).toLower();
    for (qsizetype i = 0; i < scheme.size(); ++i) {
        const QChar c = scheme[i];
        const bool letter = c >= u'a' && c <= u'z';
        const bool other = c.isDigit() || c == u'+' || c == u'-' || c == u'.';
        if (!letter && !(i > 0 && other))
            return QString();
    }
    return scheme;
}

// The text as GBK bytes when GBK holds every character of it; otherwise the URL with percent
// escapes, which is plain ASCII.
QByteArray addressBytes(const QString& link)
{
    bool ascii = true;
    for (const QChar c : link)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return link.toLatin1();
    QByteArray ansi = platform::toAnsi(link);
    if (platform::fromAnsi(ansi) == link)
        return ansi;
    const QUrl url(link, QUrl::TolerantMode);
    return url.isValid() ? url.toEncoded() : QByteArray();
}

QByteArray webAddress(const QString& link, const QString& scheme)
{
    const QStringView rest = QStringView(link).sliced(scheme.size() + 1);
    if (scheme == QLatin1String("mailto"))
        return rest.isEmpty() ? QByteArray() : addressBytes(link);
    // scheme://host...: the host, less any user name, must be there.
    if (!rest.startsWith(QLatin1String("//")))
        return QByteArray();
    qsizetype end = 2;
    while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?' && rest[end] != u'#')
        ++end;
    QStringView authority = rest.sliced(2, end - 2);
    authority = authority.sliced(authority.lastIndexOf(u'@') + 1);
    if (authority.isEmpty() || authority.startsWith(u':') || authority.contains(u' '))
        return QByteArray();
    return addressBytes(link);
}

QByteArray fileAddress(const QString& link)
{
    const QUrl url(link, QUrl::TolerantMode);
    if (!url.isValid() || !url.isLocalFile())
        return QByteArray();
    const QString path = QDir::toNativeSeparators(url.toLocalFile());
    if (path.isEmpty() || holdsControlCharacter(path) || !QFileInfo(path).isFile())
        return QByteArray();
    // A path GBK cannot hold would no longer lead to the file.
    const QByteArray ansi = platform::toAnsi(path);
    return platform::fromAnsi(ansi) == path ? ansi : QByteArray();
}

// Most links a browser holds are plain http or https addresses in printable ASCII. Such a one is
// judged here in one pass with no copy: whether the full rule keeps it, and the bytes it keeps.
// Anything else (another scheme, a blank or a character beyond ASCII anywhere) answers nothing,
// and the full rule decides.
std::optional<QByteArray> plainWebAddress(const QString& link)
{
    const qsizetype size = link.size();
    const char16_t* c = QStringView(link).utf16();
    auto lower = [c](qsizetype i) { return char16_t(c[i] | 0x20); };
    qsizetype at = 0;
    if (size < 8 || lower(0) != u'h' || lower(1) != u't' || lower(2) != u't' || lower(3) != u'p')
        return std::nullopt;
    at = 4;
    if (lower(at) == u's')
        ++at;
    if (c[at] != u':' || c[at + 1] != u'/' || c[at + 2] != u'/')
        return std::nullopt;
    at += 3;
    // The host, less any user name, up to the path, the query or the fragment.
    qsizetype hostStart = at;
    qsizetype end = at;
    for (; end < size; ++end) {
        const char16_t ch = c[end];
        if (ch == u'/' || ch == u'?' || ch == u'#')
            break;
        if (ch == u'@')
            hostStart = end + 1;
    }
    QByteArray bytes(size, Qt::Uninitialized);
    char* out = bytes.data();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t ch = c[i];
        if (ch <= 0x20 || ch >= 0x7f)
            return std::nullopt;
        out[i] = char(ch);
    }
    if (hostStart == end || c[hostStart] == u':')
        return QByteArray();
    return bytes;
}

} // namespace

QByteArray linkAddress(const QString& text)
{
    if (text.size() > kLongestLink)
        return QByteArray();
    if (std::optional<QByteArray> plain = plainWebAddress(text))
        return *std::move(plain);
    return linkAddressByFullRule(text);
}

QByteArray linkAddressByFullRule(const QString& text)
{
    if (text.size() > kLongestLink)
        return QByteArray();
    const QString link = text.trimmed();
    if (link.isEmpty() || holdsControlCharacter(link))
        return QByteArray();
    const QString scheme = schemeOf(link);
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("ftp") || scheme == QLatin1String("mailto"))
        return webAddress(link, scheme);
    if (scheme == QLatin1String("file"))
        return fileAddress(link);
    return QByteArray();
}

namespace {

// Characters that say how text runs instead of being text: embeddings, overrides and isolates.
bool turnsDirection(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString plainName(QStringView text, qsizetype longest)
{
    text = text.first(std::min(text.size(), longest * 4));
    QString name;
    name.reserve(std::min(text.size(), longest));
    bool blank = false;
    for (qsizetype i = 0; i < text.size() && name.size() < longest; ++i) {
        const QChar c = text[i];
        if (c.isSpace()) {
            blank = !name.isEmpty();
            continue;
        }
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || turnsDirection(c.unicode()))
            continue;
        if (blank) {
            name += QLatin1Char(' ');
            blank = false;
            if (name.size() == longest)
                break;
        }
        name += c;
    }
    if (!name.isEmpty() && name.back().isHighSurrogate())
        name.chop(1);
    return name;
}

QByteArray linkName(const QString& title, const QByteArray& address)
{
    QString name = plainName(title, kLongestName);
    if (name.isEmpty()) {
        name = platform::fromAnsi(address);
        const QString scheme = schemeOf(name);
        // A path has no scheme; a drive letter is not one.
        if (scheme.size() > 1) {
            name = name.mid(scheme.size() + 1);
            if (name.startsWith(QLatin1String("//")))
                name = name.mid(2);
        }
        name = plainName(name, kLongestName);
    }
    return importedName(platform::toAnsi(name));
}

QByteArray importedName(const QByteArray& name)
{
    if (name != favorites::favoritesCategoryName())
        return name;
    return name + platform::toAnsi(QString::fromUtf8(kImportedSuffix));
}

} // namespace linkbar::bookmarks
