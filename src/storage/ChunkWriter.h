#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QIODevice;

namespace linkbar::storage {

// Gathers many small pieces into large writes to a device. The first failed write is remembered
// and everything after it is dropped.
class ChunkWriter
{
public:
    explicit ChunkWriter(QIODevice& device);
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    void append(QByteArrayView bytes);
    // Appends a record's text with every CR, LF and NUL as a space: in a file of lines those
    // bytes would end the record, or the whole text, early.
    void appendText(QByteArrayView text);
    void appendRepeated(char c, qsizetype count);

    // Writes what is still gathered; false when any write did not take all its bytes.
    bool finish();

private:
    void writeOut(const char* data, qsizetype size);
    void flushChunk();

    QIODevice& m_device;
    QByteArray m_chunk;
    qsizetype m_used = 0;
    bool m_ok = true;
};

} // namespace linkbar::storage
