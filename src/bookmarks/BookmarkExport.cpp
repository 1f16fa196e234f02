#include "bookmarks/BookmarkExport.h"

#include "model/Node.h"
#include "platform/TextCodec.h"

#include <QSaveFile>
#include <QUrl>
#include <vector>

namespace linkbar::bookmarks {

namespace {

const char kHead[] = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                     "<!-- This is an automatically generated file.\n"
                     "     It will be read and overwritten.\n"
                     "     DO NOT EDIT! -->\n"
                     "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                     "<TITLE>Bookmarks</TITLE>\n"
                     "<H1>Bookmarks</H1>\n"
                     "<DL><p>\n";

QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

QByteArray indent(int level)
{
    return QByteArray(qsizetype{4} * level, ' ');
}

bool isDriveLetterPath(const QString& a)
{
    return a.size() >= 3 && a[0].isLetter() && a[0].unicode() < 0x80 && a[1] == u':' &&
           (a[2] == u'\\' || a[2] == u'/');
}

} // namespace

QString BookmarkExport::href(const QString& address)
{
    if (address.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(address).toString(QUrl::FullyEncoded);
    QString path = address;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    if (isDriveLetterPath(address)) {
        url.setPath(QLatin1Char('/') + path, QUrl::DecodedMode);
        return url.toString(QUrl::FullyEncoded);
    }
    if (address.startsWith(QLatin1String("\\\\"))) {
        // A share: \\server\folder\file.
        const qsizetype slash = path.indexOf(QLatin1Char('/'), 2);
        url.setHost(path.mid(2, slash < 0 ? -1 : slash - 2));
        url.setPath(slash < 0 ? QStringLiteral("/") : path.mid(slash), QUrl::DecodedMode);
        if (url.isValid())
            return url.toString(QUrl::FullyEncoded);
    }
    return address;
}

QByteArray BookmarkExport::toHtml(const AddressBook& book)
{
    QByteArray out(kHead);
    const AddressLines& lines = book.lines();
    // The depth of each node whose list is open, innermost last. A category always has a list;
    // an entry only when entries hang below it.
    std::vector<int> open;
    int position = 0;
    book.forEachPreOrder([&](const Node* node, int depth) {
        while (!open.empty() && open.back() >= depth) {
            out += indent(int(open.size())) + "</DL><p>\n";
            open.pop_back();
        }
        const QByteArray name = escaped(platform::fromAnsi(node->text()));
        const QByteArray in = indent(int(open.size()) + 1);
        if (!node->isCategory()) {
            const QByteArray address =
                size_t(position) < lines.size() ? lines[size_t(position)] : QByteArray();
            out += in + "<DT><A HREF=\"" + escaped(href(platform::fromAnsi(address))) + "\">" +
                   name + "</A>\n";
        }
        if (node->isCategory() || node->childCount() > 0) {
            out += in + "<DT><H3>" + name + "</H3>\n" + in + "<DL><p>\n";
            open.push_back(depth);
        }
        ++position;
    });
    while (!open.empty()) {
        out += indent(int(open.size())) + "</DL><p>\n";
        open.pop_back();
    }
    out += "</DL><p>\n";
    return out;
}

Status BookmarkExport::writeFile(const AddressBook& book, const QString& path)
{
    const QString failed = QStringLiteral("Cannot create file %1").arg(path);
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(failed);
    const QByteArray html = toHtml(book);
    if (file.write(html) != html.size() || !file.commit())
        return Status::failure(failed);
    return Status::success();
}

} // namespace linkbar::bookmarks
