// The address file reader the load uses, whose lines share the file's bytes. Whatever the bytes:
// the same lines as a plain byte-by-byte reading, NUL reported where one ends the text; the
// lines outlive the bytes they were read from, and a change to one line changes no other.

#include "FuzzCheck.h"
#include "PlainSplit.h"
#include "storage/AddressFile.h"

#include <cstdint>
#include <vector>

using namespace linkbar;

namespace {

void check(const QByteArray& content, const std::vector<QByteArray>& expected, bool hasNul)
{
    std::vector<QByteArray> lines;
    {
        const QByteArray owner = content; // the load's copy, gone before the lines are looked at
        bool endsAtNul = false;
        lines = storage::readAddressFileShared(owner, &endsAtNul);
        FUZZ_CHECK(endsAtNul == hasNul);
    }
    FUZZ_CHECK(lines == expected);
    if (lines.size() >= 2 && !lines[0].isEmpty()) {
        lines[0][0] = char(lines[0][0] ^ 1);
        lines[0].append('x');
        for (size_t i = 1; i < lines.size(); ++i)
            FUZZ_CHECK(lines[i] == expected[i]);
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
