#include "storage/AddressFile.h"

#include "storage/ChunkWriter.h"
#include "storage/LineSplitter.h"

namespace linkbar::storage {

std::vector<QByteArray> readAddressFile(QByteArrayView content)
{
    return LineSplitter::split(content);
}

bool writeAddressFile(const std::vector<QByteArray>& lines, QIODevice& device)
{
    ChunkWriter out(device);
    for (const QByteArray& line : lines) {
        out.appendText(line);
        out.append("\r\n");
    }
    return out.finish();
}

} // namespace linkbar::storage
