// The tree file reader and writer. Whatever the bytes: reading stops cleanly where it stops, what
// was read writes out as a file that reads back to the same tree, and writing that again gives
// the same bytes.

#include "FuzzCheck.h"
#include "model/AddressBook.h"
#include "storage/TreeFile.h"

#include <QBuffer>
#include <cstdint>
#include <utility>
#include <vector>

using namespace linkbar;

namespace {

std::vector<std::pair<int, QByteArray>> records(const AddressBook& book)
{
    std::vector<std::pair<int, QByteArray>> out;
    book.forEachPreOrder(
        [&out](const Node* node, int depth) { out.emplace_back(depth, node->text()); });
    return out;
}

QByteArray written(const AddressBook& book)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    FUZZ_CHECK(storage::writeTreeFile(book, buffer));
    return buffer.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    AddressBook first;
    // A bad level stops the reading; what was read before it is checked all the same.
    (void)storage::readTreeFile(
        first, QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const std::vector<std::pair<int, QByteArray>> read = records(first);
    FUZZ_CHECK(int(read.size()) == first.nodeCount());
    for (const auto& [depth, text] : read) {
        FUZZ_CHECK(!text.contains('\r') && !text.contains('\n') && !text.contains('\0'));
        FUZZ_CHECK(!text.startsWith('\t') && !text.startsWith(' '));
    }

    const QByteArray bytes = written(first);
    AddressBook second;
    FUZZ_CHECK(storage::readTreeFile(second, bytes).ok());
    FUZZ_CHECK(records(second) == read);
    FUZZ_CHECK(written(second) == bytes);
    return 0;
}
