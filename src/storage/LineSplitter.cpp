#include "storage/LineSplitter.h"

#include <algorithm>
#include <cstring>

namespace linkbar::storage {

LineSplitter::LineSplitter(QByteArrayView text) : m_data(text.data()), m_size(text.size())
{
    if (m_size > 0) {
        if (const void* nul = std::memchr(m_data, '\0', size_t(m_size)))
            m_size = static_cast<const char*>(nul) - m_data;
    }
}

qsizetype LineSplitter::find(char c, qsizetype& cached) const
{
    if (cached < m_pos) {
        const void* hit = std::memchr(m_data + m_pos, c, size_t(m_size - m_pos));
        cached = hit ? static_cast<const char*>(hit) - m_data : m_size;
    }
    return cached;
}

bool LineSplitter::next(QByteArrayView& line)
{
    if (m_pos >= m_size)
        return false;
    const qsizetype end = std::min(find('\r', m_nextCr), find('\n', m_nextLf));
    line = QByteArrayView(m_data + m_pos, end - m_pos);
    if (end == m_size)
        m_pos = m_size;
    else if (m_data[end] == '\r' && end + 1 < m_size && m_data[end + 1] == '\n')
        m_pos = end + 2;
    else
        m_pos = end + 1;
    return true;
}

std::vector<QByteArray> LineSplitter::split(QByteArrayView text)
{
    std::vector<QByteArray> lines;
    LineSplitter splitter(text);
    QByteArrayView line;
    while (splitter.next(line))
        lines.emplace_back(line.data(), line.size());
    return lines;
}

} // namespace linkbar::storage
