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
    LineSplitter splitter(content);
    if (endsAtNul)
        *endsAtNul = splitter.endsAtNul();
    // One allocation for the list: a copy of the splitter counts the lines first.
    LineSplitter counter = splitter;
    QByteArrayView line;
    size_t count = 0;
    while (counter.next(line))
        ++count;
    std::vector<QByteArray> lines;
    lines.reserve(count);
    SharedBytes shared(content);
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

qint64 addressFileSize(const std::vector<QByteArray>& lines)
{
    qint64 bytes = 0;
    for (const QByteArray& line : lines)
        bytes += line.size() + 2;
    return bytes;
}

} // namespace linkbar::storage
