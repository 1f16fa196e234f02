// The line splitter against a plain byte-by-byte reading of the same rules: a line ends at CR,
// LF or CR LF; LF CR is two breaks; a NUL ends the text; a last line without a break counts, a
// break at the very end starts no further line.

#include "FuzzCheck.h"
#include "PlainSplit.h"
#include "storage/LineSplitter.h"

#include <cstdint>
#include <vector>

using namespace linkbar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<QByteArray> lines = storage::LineSplitter::split(text);
    FUZZ_CHECK(lines == plainSplit(text));
    FUZZ_CHECK(storage::LineSplitter::count(text) == qsizetype(lines.size()));
    return 0;
}
