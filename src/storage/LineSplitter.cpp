#include "storage/LineSplitter.h"

#include <cstdint>
#include <cstring>

namespace linkbar::storage {

namespace {

// The first CR or LF in [p, stop), or stop. Looks at eight bytes at a time: lines are short and
// this beats a library search per line.
const char* findBreak(const char* p, const char* stop)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    while (stop - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t cr = word ^ (ones * '\r');
        const std::uint64_t lf = word ^ (ones * '\n');
        // Nonzero exactly when one of the bytes is zero, that is a CR or an LF in word.
        if ((((cr - ones) & ~cr) | ((lf - ones) & ~lf)) & highs)
            break;
        p += 8;
    }
    while (p != stop && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

} // namespace

LineSplitter::LineSplitter(QByteArrayView text) : m_data(text.data()), m_size(text.size())
{
    if (m_size > 0) {
        if (const void* nul = std::memchr(m_data, '\0', size_t(m_size)))
            m_size = static_cast<const char*>(nul) - m_data;
    }
}

bool LineSplitter::next(QByteArrayView& line)
{
    if (m_pos >= m_size)
        return false;
    const char* const begin = m_data + m_pos;
    const char* const stop = m_data + m_size;
    const char* p = findBreak(begin, stop);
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
