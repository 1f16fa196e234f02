// The address file reader and writer. Whatever the bytes: no line holds a break or a NUL, the
// lines write out as a file that reads back to the same lines, and writing again gives the same
// bytes.

#include "FuzzCheck.h"
#include "storage/AddressFile.h"

#include <QBuffer>
#include <cstdint>

using namespace linkbar;

namespace {

QByteArray written(const std::vector<QByteArray>& lines)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    FUZZ_CHECK(storage::writeAddressFile(lines, buffer));
    return buffer.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<QByteArray> lines = storage::readAddressFile(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const QByteArray& line : lines)
        FUZZ_CHECK(!line.contains('\r') && !line.contains('\n') && !line.contains('\0'));

    const QByteArray bytes = written(lines);
    FUZZ_CHECK(storage::readAddressFile(bytes) == lines);
    FUZZ_CHECK(written(storage::readAddressFile(bytes)) == bytes);
    return 0;
}
