/*
 * Takes the address from the first format the drag offers, in the order Mozilla, URL list, plain
 * text, and an HTML fragment fills in only a missing title. The branch taken is final: when it
 * yields an empty address the result is nullopt, and the later formats are not tried.
 */
#include "ui/DroppedLink.h"

#include "bookmarks/HtmlText.h"
#include "bookmarks/LinkRule.h"

#include <QMimeData>
#include <QUrl>

namespace linkbar::ui {

namespace {

const char kMozUrl[] = "text/x-moz-url";
const char kUriList[] = "text/uri-list";
const char kHtml[] = "text/html";
const char kPlain[] = "text/plain";

// Firefox writes text/x-moz-url in UTF-16; some programs in UTF-8.
QString mozUrlText(const QByteArray& bytes)
{
    // Each ASCII character of an address puts a zero byte into UTF-16, while UTF-8 text has none:
    // "ab" takes 4 bytes with two zeros, or 2 bytes without.
    if (bytes.size() % 2 == 0 && bytes.contains('\0'))
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                  bytes.size() / 2);
    return QString::fromUtf8(bytes);
}

} // namespace

std::optional<DroppedLink> DroppedLink::from(const QMimeData* data)
{
    if (data == nullptr)
        return std::nullopt;
    for (const char* format : {kMozUrl, kUriList, kHtml, kPlain}) {
        // Checked before anything is decoded; an absent format counts as 0 bytes, and exactly
        // 65536 still passes.
        if (data->data(QString::fromLatin1(format)).size() > kLargest)
            return std::nullopt;
    }

    DroppedLink link;
    const QString html = data->hasHtml() ? data->html() : QString();
    if (data->hasFormat(QString::fromLatin1(kMozUrl))) {
        const QStringList parts =
            mozUrlText(data->data(QString::fromLatin1(kMozUrl))).split(QLatin1Char('\n'));
        // value() answers "" for a line that is missing, and trimming drops a trailing carriage
        // return.
        link.url = parts.value(0).trimmed();
        link.title = parts.value(1).trimmed();
    } else if (data->hasUrls()) {
        link.url = data->urls().value(0).toString(QUrl::FullyEncoded);
    } else if (data->hasText()) {
        link.url = data->text().trimmed();
        // A text of several lines is no link.
        if (link.url.contains(QLatin1Char('\n')) || link.url.contains(QLatin1Char('\r')))
            return std::nullopt;
    }
    if (link.url.isEmpty())
        return std::nullopt;
    if (link.title.isEmpty() && !html.isEmpty())
        link.title = bookmarks::anchorText(html, qsizetype{4} * bookmarks::kLongestName);
    return link;
}

} // namespace linkbar::ui
