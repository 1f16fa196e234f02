// The address file reader the load uses, whose lines share the file's bytes. Whatever the bytes:
// the same lines as a plain byte-by-byte reading, NUL reported where one ends the text; the
// lines outlive the bytes they were read from, and a change to one line changes no other.

#include "FuzzCheck.h"
#include "PlainSplit.h"
#include "model/AddressLines.h"
#include "storage/AddressFile.h"

#include <cstdint>
#include <vector>

using namespace linkbar;

namespace {

void check(const QByteArray& content, const std::vector<QByteArray>& expected, bool hasNul)
{
    AddressLines lines;
    {
        const QByteArray owner = content; // the load's copy, gone before the lines are looked at
        bool endsAtNul = false;
        lines = storage::readAddressFileShared(owner, &endsAtNul);
        FUZZ_CHECK(endsAtNul == hasNul);
    }
    FUZZ_CHECK(lines == expected);
    // Lines handed out and changed leave the others, and the book's own, as they were.
    std::vector<QByteArray> handed = lines.toVector();
    if (handed.size() >= 2 && !handed[0].isEmpty()) {
        handed[0][0] = char(handed[0][0] ^ 1);
        handed[0].append('x');
        FUZZ_CHECK(lines[0] == expected[0]);
        for (size_t i = 1; i < handed.size(); ++i)
            FUZZ_CHECK(handed[i] == expected[i] && lines[i] == expected[i]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<QByteArray> expected = plainSplit(bytes);
    const bool hasNul = bytes.contains('\0');
    FUZZ_CHECK(storage::readAddressFile(bytes) == expected);

    // Bytes of its own, as a file read gives them, and bytes it does not own.
    QByteArray owned = bytes.toByteArray();
    check(owned, expected, hasNul);
    FUZZ_CHECK(owned == bytes);
    check(QByteArray::fromRawData(bytes.data(), bytes.size()), expected, hasNul);
    return 0;
}
