#include "storage/LineSplitter.h"

#include "storage/LineBreaks.h"

#include <cstring>

namespace linkbar::storage {

LineSplitter::LineSplitter(QByteArrayView text) : m_data(text.data()), m_size(text.size())
{
    if (m_size > 0) {
        if (const void* nul = std::memchr(m_data, '\0', size_t(m_size))) {
            m_size = static_cast<const char*>(nul) - m_data;
            m_endsAtNul = true;
        }
    }
}

bool LineSplitter::next(QByteArrayView& line)
{
    if (m_pos >= m_size)
        return false;
    const char* const begin = m_data + m_pos;
    const char* const stop = m_data + m_size;
    const char* p = findLineBreak(begin, stop);
    line = QByteArrayView(begin, p - begin);
    const qsizetype end = p - m_data;
    if (end == m_size)
        m_pos = m_size;
    else if (m_data[end] == '\r' && end + 1 < m_size && m_data[end + 1] == '\n')
        m_pos = end + 2;
    else
        m_pos = end + 1;
    return true;
}

qsizetype LineSplitter::count(QByteArrayView text)
{
    LineSplitter counter(text);
    QByteArrayView line;
    qsizetype n = 0;
    while (counter.next(line))
        ++n;
    return n;
}

std::vector<QByteArray> LineSplitter::split(QByteArrayView text)
{
    std::vector<QByteArray> lines;
    // One allocation for the list: count the lines first, a cheap pass.
    lines.reserve(size_t(count(text)));
    LineSplitter splitter(text);
    QByteArrayView line;
    while (splitter.next(line))
        lines.emplace_back(line.data(), line.size());
    return lines;
}

} // namespace linkbar::storage
