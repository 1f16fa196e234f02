// What a drag carries, as the side bar reads it on every move over the tree: the link, then the
// entry the link rule makes of it. The input is split at bytes 0x00 0x01 into the data of
// text/x-moz-url, text/uri-list, text/html and text/plain, in that order; an empty part is a
// format the drag does not carry. Whatever the bytes: a link has an address, the entry's name is
// short and its address one line.

#include "FuzzCheck.h"
#include "bookmarks/LinkRule.h"
#include "ui/DroppedLink.h"

#include <QMimeData>
#include <cstdint>

using namespace linkbar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = bytes.split('\x01');
    QMimeData mime;
    const char* formats[] = {"text/x-moz-url", "text/uri-list", "text/html", "text/plain"};
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        QByteArray part = parts[i];
        if (part.startsWith('\0'))
            part.remove(0, 1);
        if (!part.isEmpty())
            mime.setData(QString::fromLatin1(formats[i]), part);
    }

    const std::optional<ui::DroppedLink> link = ui::DroppedLink::from(&mime);
    if (!link)
        return 0;
    FUZZ_CHECK(!link->url.isEmpty());
    const QByteArray address = bookmarks::linkAddress(link->url);
    const QByteArray name = bookmarks::linkName(link->title, address);
    // A GBK character is at most two bytes, and the suffix a few more.
    FUZZ_CHECK(name.size() <= 2 * bookmarks::kLongestName + 16);
    FUZZ_CHECK(!name.contains('\n') && !name.contains('\r'));
    FUZZ_CHECK(!address.contains('\n') && !address.contains('\r') && !address.contains('\0'));
    return 0;
}
