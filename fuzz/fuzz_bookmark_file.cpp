// The bookmark file reader and the import built on it, as a dropped file reaches them. Whatever
// the bytes: the folders form a tree within the limits, the links stay within theirs, and the
// import adds categories and entries whose lines stay aligned with the tree, none named as the
// Favorites category and none holding a control character.

#include "FuzzCheck.h"
#include "bookmarks/BookmarkFile.h"
#include "bookmarks/BookmarkImport.h"
#include "favorites/FavoritesCategory.h"
#include "model/AddressBook.h"

#include <cstdint>

using namespace linkbar;
using bookmarks::BookmarkFile;

namespace {

void check(QByteArrayView bytes)
{
    const std::optional<BookmarkFile> file = BookmarkFile::parse(bytes);
    FUZZ_CHECK(file.has_value() == BookmarkFile::looksLikeOne(bytes));
    if (!file)
        return;
    FUZZ_CHECK(!file->folders.empty() && file->folders.size() <= BookmarkFile::kMostFolders);
    FUZZ_CHECK(file->folders[0].parent == -1 && file->folders[0].depth == 0);
    std::size_t links = 0;
    for (std::size_t i = 0; i < file->folders.size(); ++i) {
        const BookmarkFile::Folder& folder = file->folders[i];
        links += folder.links.size();
        if (i == 0)
            continue;
        FUZZ_CHECK(folder.parent >= 0 && std::size_t(folder.parent) < i);
        FUZZ_CHECK(folder.depth == file->folders[std::size_t(folder.parent)].depth + 1);
        FUZZ_CHECK(folder.depth <= BookmarkFile::kDeepestFolder);
        FUZZ_CHECK(folder.name.size() <= BookmarkFile::kLongestNameBytes);
    }
    FUZZ_CHECK(links <= BookmarkFile::kMostLinks);

    const bookmarks::BookmarkImport import(*file, QStringLiteral("bookmarks"));
    AddressBook book;
    const AddressBook::AddResult added = import.addTo(book);
    FUZZ_CHECK(added.status.ok());
    FUZZ_CHECK(book.nodeCount() == int(book.lines().size()));
    FUZZ_CHECK(book.nodeCount() == int(import.categories().size()) + import.entryCount());
    FUZZ_CHECK(book.FindLastByText(favorites::favoritesCategoryName()) == nullptr);
    // Names come clean of control characters (a GBK trail byte is never one of them).
    book.forEachPreOrder([](const Node* node, int) {
        for (const char c : node->text())
            FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    check(bytes);
    // Most inputs do not start as a bookmark file does: read them as one's body too.
    if (!BookmarkFile::looksLikeOne(bytes))
        check(QByteArray("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n").append(bytes));
    return 0;
}
