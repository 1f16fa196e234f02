#include "storage/AddressFile.h"

#include "storage/ChunkWriter.h"
#include "storage/LineSplitter.h"
#include "storage/SharedBytes.h"

namespace linkbar::storage {

std::vector<QByteArray> readAddressFile(QByteArrayView content)
{
    return LineSplitter::split(content);
}

std::vector<QByteArray> readAddressFileShared(const QByteArray& content, bool* endsAtNul)
{
    std::vector<QByteArray> lines;
    lines.reserve(size_t(LineSplitter::count(content)));
    SharedBytes shared(content);
    LineSplitter splitter(content);
    if (endsAtNul)
        *endsAtNul = splitter.endsAtNul();
    QByteArrayView line;
    while (splitter.next(line))
        lines.push_back(shared.part(line));
    return lines;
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
