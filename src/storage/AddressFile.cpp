#include "storage/AddressFile.h"

#include "storage/ChunkWriter.h"
#include "storage/LineSplitter.h"

namespace linkbar::storage {

std::vector<QByteArray> readAddressFile(QByteArrayView content)
{
    return LineSplitter::split(content);
}

AddressLines readAddressFileShared(const QByteArray& content, bool* endsAtNul, qsizetype lineCount)
{
    AddressLines lines;
    // One allocation for the list: the lines are counted first. The splitter runs over the bytes
    // the list keeps, so that every line is a view into them.
    lines.startFile(content, size_t(lineCount >= 0 ? lineCount : LineSplitter::count(content)));
    LineSplitter splitter(lines.file());
    if (endsAtNul)
        *endsAtNul = splitter.endsAtNul();
    QByteArrayView line;
    while (splitter.next(line))
        lines.append(line);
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

bool writeAddressFile(const AddressLines& lines, QIODevice& device)
{
    ChunkWriter out(device);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out.appendText(lines.view(i));
        out.append("\r\n");
    }
    return out.finish();
}

qint64 addressFileSize(const AddressLines& lines)
{
    qint64 bytes = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        bytes += lines.view(i).size() + 2;
    return bytes;
}

} // namespace linkbar::storage
