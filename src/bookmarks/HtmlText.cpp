/*
 * Resolves character references and pulls the text out of the first anchor, by plain scanning
 * instead of building a tree of the HTML. anchorText finds the opening tag, gathers the text up to
 * the closing one, and only then hands it to resolveReferences, so a '<' written as a reference
 * never counts as a tag. What is not recognised as a reference stays in the text as written.
 */
#include "bookmarks/HtmlText.h"

#include <algorithm>

namespace linkbar::bookmarks {

namespace {

// A reference is at most this long, from its '&' to its ';'.
constexpr qsizetype kLongestReference = 10;

// The character a reference names ("amp", "#20013", "#x6587"), or 0.
char32_t referenced(QStringView name)
{
    if (name == u"amp")
        return '&';
    if (name == u"lt")
        return '<';
    if (name == u"gt")
        return '>';
    if (name == u"quot")
        return '"';
    if (name == u"apos")
        return '\'';
    if (name == u"nbsp")
        return ' ';
    if (!name.startsWith(u'#'))
        return 0;
    bool ok = false;
    const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
    const uint value = hex ? name.sliced(2).toUInt(&ok, 16) : name.sliced(1).toUInt(&ok);
    // Zero is refused because it also means "no reference"; surrogate halves and values past
    // 0x10FFFF are no characters. "#x6587" gives 0x6587, while "#xD800" gives 0.
    if (ok && value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF))
        return value;
    return 0;
}

// The underscore counts too, so "<a_b>" is not taken for an anchor.
bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

// Whether an <a> tag (or, with `closing`, </a>) starts at i.
bool anchorTagAt(QStringView html, qsizetype i, bool closing)
{
    qsizetype at = i + 1;
    if (closing) {
        if (at >= html.size() || html[at] != u'/')
            return false;
        ++at;
    }
    if (at >= html.size() || (html[at] != u'a' && html[at] != u'A'))
        return false;
    ++at;
    if (closing) {
        while (at < html.size() && html[at].isSpace())
            ++at;
        // Blanks may stand before the '>': "</a >" closes an anchor, "</abbr>" does not.
        return at < html.size() && html[at] == u'>';
    }
    return at == html.size() || !isAsciiLetterOrDigit(html[at]);
}

} // namespace

QString resolveReferences(QStringView text)
{
    qsizetype amp = text.indexOf(u'&');
    if (amp < 0)
        return text.toString();
    QString out;
    out.reserve(text.size());
    // Everything before `done` is already in `out`; an '&' that starts no reference is copied
    // later, with the text around it.
    qsizetype done = 0;
    while (amp >= 0) {
        // The ';' is looked for close by only: the text may hold any number of '&'.
        const QStringView window =
            text.sliced(amp + 1, std::min(kLongestReference, text.size() - amp - 1));
        const qsizetype semi = window.indexOf(u';');
        const char32_t code = semi < 0 ? 0 : referenced(window.first(semi));
        if (code != 0) {
            out += text.sliced(done, amp - done);
            out += QString::fromUcs4(&code, 1);
            done = amp + 1 + semi + 1;
        }
        // Goes on after the resolved reference, so "&amp;lt;" becomes "&lt;" and is not resolved
        // twice. After a failed one the next character is tried, so "&&amp;" gives "&&".
        amp = text.indexOf(u'&', code != 0 ? done : amp + 1);
    }
    out += text.sliced(done);
    return out;
}

QString anchorText(QStringView html, qsizetype longest)
{
    qsizetype i = 0;
    for (;; ++i) {
        i = html.indexOf(u'<', i);
        if (i < 0)
            return QString();
        if (anchorTagAt(html, i, false))
            break;
    }
    const qsizetype open = html.indexOf(u'>', i);
    if (open < 0)
        return QString();
    // Enough of the text that, its references resolved and its blanks joined, it still holds
    // `longest` characters when it has that many.
    const qsizetype gathered = longest * (kLongestReference + 1) + 1;
    QString text;
    bool inTag = false;
    for (i = open + 1; i < html.size(); ++i) {
        const QChar c = html[i];
        if (c == u'<') {
            if (anchorTagAt(html, i, true)) {
                // References go first, so that blanks written as &nbsp; are joined as well; the
                // cut comes last and counts finished characters.
                QString title = resolveReferences(text).simplified();
                if (title.size() > longest) {
                    title.truncate(longest);
                    if (title.back().isHighSurrogate())
                        title.chop(1);
                }
                return title;
            }
            inTag = true;
        } else if (c == u'>') {
            inTag = false;
        } else if (!inTag && text.size() < gathered) {
            if (!(c.isSpace() && text.endsWith(u' ')))
                text += c.isSpace() ? QChar(u' ') : c;
        }
    }
    // Without a closing tag the gathered text is dropped.
    return QString();
}

} // namespace linkbar::bookmarks
