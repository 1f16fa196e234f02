/*
 * Packs pieces into one 64 KiB chunk, which goes to the device when the next piece finds no room.
 * finish() has to come last: the destructor writes nothing, so bytes still gathered would be lost.
 */
#include "storage/ChunkWriter.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>

namespace linkbar::storage {

namespace {

constexpr qsizetype kChunkSize = qsizetype{64} * 1024;

} // namespace

ChunkWriter::ChunkWriter(QIODevice& device)
    : m_device(device), m_chunk(kChunkSize, Qt::Uninitialized)
{
}

void ChunkWriter::writeOut(const char* data, qsizetype size)
{
    if (m_ok && size > 0)
        m_ok = m_device.write(data, size) == size;
}

void ChunkWriter::flushChunk()
{
    writeOut(m_chunk.constData(), m_used);
    m_used = 0;
}

void ChunkWriter::append(QByteArrayView bytes)
{
    if (!m_ok || bytes.isEmpty())
        return;
    // With 65,000 bytes used, 536 are free: a piece of 600 sends the chunk out, then starts the
    // next one. A piece of 65,536 or more goes straight to the device, after the gathered bytes,
    // which keeps the order.
    if (bytes.size() > kChunkSize - m_used) {
        flushChunk();
        if (bytes.size() >= kChunkSize) {
            writeOut(bytes.data(), bytes.size());
            return;
        }
    }
    std::memcpy(m_chunk.data() + m_used, bytes.data(), size_t(bytes.size()));
    m_used += bytes.size();
}

void ChunkWriter::appendText(QByteArrayView text)
{
    while (m_ok && !text.isEmpty()) {
        // Emptying a full chunk first leaves room for at least one byte, so each round makes
        // progress.
        if (m_used == kChunkSize)
            flushChunk();
        const qsizetype n = std::min(text.size(), kChunkSize - m_used);
        char* const out = m_chunk.data() + m_used;
        std::memcpy(out, text.data(), size_t(n));
        for (char* p = out; p != out + n; ++p) {
            if (*p == '\r' || *p == '\n' || *p == '\0')
                *p = ' ';
        }
        m_used += n;
        text = text.sliced(n);
    }
}

void ChunkWriter::appendRepeated(char c, qsizetype count)
{
    while (m_ok && count > 0) {
        if (m_used == kChunkSize)
            flushChunk();
        const qsizetype n = std::min(count, kChunkSize - m_used);
        std::memset(m_chunk.data() + m_used, c, size_t(n));
        m_used += n;
        count -= n;
    }
}

bool ChunkWriter::finish()
{
    flushChunk();
    return m_ok;
}

} // namespace linkbar::storage
