/*
 * Walks text by a position that next() moves past one line and its break at a time. The
 * constructor fixes the end at the first NUL, and count() and split() build on it, so all three
 * stop at the same place. The views next() gives point into the caller's buffer, which must
 * outlive them.
 */
#include "storage/LineSplitter.h"

#include "storage/LineBreaks.h"

#include <cstring>

namespace linkbar::storage {

LineSplitter::LineSplitter(QByteArrayView text) : m_data(text.data()), m_size(text.size())
{
    // An empty view may hold a null pointer, which memchr must not get.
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
    // The end is tested first, as m_data[end] may lie outside the text there. For "a\r\nb", end is
    // 1 and the next line starts at 3.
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
    // Every break ends a line; a last line without a break counts as well.
    const LineSplitter lines(text);
    if (lines.m_size == 0)
        return 0;
    const char* const stop = lines.m_data + lines.m_size;
    const char last = stop[-1];
    // "a\r\nb" gives 1 + 1 = 2, "a\n" gives 1 + 0 = 1.
    return qsizetype(countLineBreaks(lines.m_data, stop)) + (last != '\r' && last != '\n' ? 1 : 0);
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
