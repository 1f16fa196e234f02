/*
 * Generates both data files in one pass, so that line n of one belongs to line n of the other.
 */
#include "support/LargeBook.h"

#include "platform/TextCodec.h"

#include <QString>

namespace testsupport {

LargeBook::LargeBook(int categories, int entriesPerCategory)
{
    const QByteArray category = linkbar::platform::toAnsi(QStringLiteral("类别"));
    const QByteArray entry = linkbar::platform::toAnsi(QStringLiteral("网站"));
    // Numbers start at 1: with 2 categories of 3 entries each file gets 2 * (1 + 3) = 8 lines.
    for (int c = 1; c <= categories; ++c) {
        const QByteArray number = QByteArray::number(c);
        treeFile += category + number + "\r\n";
        addressFile += category + number + "\r\n";
        for (int e = 1; e <= entriesPerCategory; ++e) {
            const QByteArray second = QByteArray::number(e);
            treeFile += '\t' + entry + number + '-' + second + "\r\n";
            addressFile += "http://example.org/" + number + '/' + second + "\r\n";
        }
    }
}

} // namespace testsupport
