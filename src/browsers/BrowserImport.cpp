#include "browsers/BrowserImport.h"

#include "bookmarks/LinkRule.h"
#include "favorites/FavoritesCategory.h"
#include "model/Node.h"

#include <QSet>

namespace linkbar::browsers {

int BrowserImport::dropDuplicates(bookmarks::BookmarkFile& file, const AddressBook& book)
{
    QSet<QByteArray> known;
    const QByteArray favoritesName = favorites::favoritesCategoryName();
    const std::vector<QByteArray>& lines = book.lines();
    int position = 0;
    bool inFavorites = false;
    book.forEachPreOrder([&](const Node* node, int depth) {
        if (depth == 0)
            inFavorites = node->text() == favoritesName;
        else if (!inFavorites && size_t(position) < lines.size())
            known.insert(lines[size_t(position)]);
        ++position;
    });
    int skipped = 0;
    for (bookmarks::BookmarkFile::Folder& folder : file.folders) {
        std::vector<bookmarks::BookmarkFile::Link> kept;
        kept.reserve(folder.links.size());
        for (bookmarks::BookmarkFile::Link& link : folder.links) {
            const QByteArray address = bookmarks::linkAddress(link.href);
            if (!address.isEmpty() && known.contains(address)) {
                ++skipped;
                continue;
            }
            if (!address.isEmpty())
                known.insert(address);
            kept.push_back(std::move(link));
        }
        folder.links = std::move(kept);
    }
    return skipped;
}

QString BrowserImport::summary(int imported, int skipped)
{
    return QStringLiteral("导入 %1 个, 跳过 %2 个重复").arg(imported).arg(skipped);
}

} // namespace linkbar::browsers
