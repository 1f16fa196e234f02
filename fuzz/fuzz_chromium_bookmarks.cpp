// The reader of a Chromium-family browser's Bookmarks file, a JSON file the browser wrote and
// anyone may have changed. Whatever the bytes: every link it hands over has an address the link
// rule made, lies in one of the three roots, no deeper than the folder limit, and there are no
// more links than the limit; a refusal says why.

#include "FuzzCheck.h"
#include "browsers/BrowserBookmarks.h"
#include "browsers/ChromiumBookmarks.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

using namespace linkbar;
using browsers::BrowserBookmarks;
using browsers::ChromiumBookmarks;

namespace {

void check(const QByteArray& json)
{
    BrowserBookmarks read;
    const Status status = ChromiumBookmarks::parse(json, read);
    if (!status)
        FUZZ_CHECK(!status.message().isEmpty());
    FUZZ_CHECK(read.links.size() <= std::size_t(browsers::kMaxBrowserLinks));
    for (const BrowserBookmarks::Link& link : read.links) {
        FUZZ_CHECK(!link.address.isEmpty());
        FUZZ_CHECK(!link.url.isEmpty());
        FUZZ_CHECK(!link.path.isEmpty() && link.path.size() <= browsers::kDeepestBrowserFolder);
        const QString& root = link.path.front();
        FUZZ_CHECK(root == QStringLiteral("书签栏") || root == QStringLiteral("其他书签") ||
                   root == QStringLiteral("移动设备书签"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    check(bytes);
    // Most inputs are no whole bookmarks file: read them as the bookmarks of a root too.
    check(R"({"roots": {"other": {"children": [)" + bytes + "]}}}");
    return 0;
}
