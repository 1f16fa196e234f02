#include "storage/TreeFile.h"

#include "model/TreeBuilder.h"
#include "platform/TextCodec.h"
#include "storage/ChunkWriter.h"
#include "storage/LineSplitter.h"
#include "storage/SharedBytes.h"

namespace linkbar::storage {

namespace {

bool isBlank(char c)
{
    return c == '\t' || c == ' ';
}

qsizetype leadingBlanks(QByteArrayView line)
{
    qsizetype n = 0;
    while (n < line.size() && isBlank(line[n]))
        ++n;
    return n;
}

// What the writer leaves out at the start of a text: blanks would read back as levels, and so
// would a CR, LF or NUL, which are written as spaces.
qsizetype leadingSkipped(QByteArrayView text)
{
    qsizetype n = 0;
    while (n < text.size() &&
           (isBlank(text[n]) || text[n] == '\r' || text[n] == '\n' || text[n] == '\0'))
        ++n;
    return n;
}

void appendRecord(ChunkWriter& out, int depth, const QByteArray& text)
{
    out.appendRepeated('\t', depth);
    out.appendText(QByteArrayView(text).sliced(leadingSkipped(text)));
    out.append("\r\n");
}

} // namespace

Status readTreeFile(AddressBook& book, QByteArrayView content)
{
    return readTreeFileShared(book, content.toByteArray());
}

Status readTreeFileShared(AddressBook& book, const QByteArray& content, bool* endsAtNul)
{
    TreeBuilder builder(book);
    SharedBytes shared(content);
    LineSplitter splitter(content);
    if (endsAtNul)
        *endsAtNul = splitter.endsAtNul();
    QByteArrayView line;
    while (splitter.next(line)) {
        const qsizetype level = leadingBlanks(line);
        const QByteArrayView text = line.sliced(level);
        const int depth = builder.depth();
        // The first line is a root whatever its level. After it, equal: a sibling of the previous
        // node; one deeper: its child; shallower: a sibling of its ancestor at that level.
        if (depth >= 0 && level > depth + 1) {
            builder.finish();
            return Status::failure(
                QStringLiteral("Invalid level (%1) for item \"%2\"")
                    .arg(QString::number(level), platform::fromAnsi(text.toByteArray())));
        }
        builder.add(depth < 0 ? 0 : int(level), shared.part(text));
    }
    builder.finish();
    return Status::success();
}

bool writeTreeFile(const AddressBook& book, QIODevice& device)
{
    ChunkWriter out(device);
    book.forEachPreOrder(
        [&out](const Node* node, int depth) { appendRecord(out, depth, node->text()); });
    return out.finish();
}

bool writeTreeFile(const std::vector<TreeRecord>& records, QIODevice& device)
{
    ChunkWriter out(device);
    for (const TreeRecord& record : records)
        appendRecord(out, record.depth, record.text);
    return out.finish();
}

qint64 treeFileSize(const AddressBook& book)
{
    qint64 bytes = 0;
    book.forEachPreOrder([&bytes](const Node* node, int depth) {
        const QByteArray& text = node->text();
        bytes += depth + text.size() - leadingSkipped(text) + 2;
    });
    return bytes;
}

} // namespace linkbar::storage
