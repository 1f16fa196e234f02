#include "model/AddressLines.h"

#include <QtGlobal>
#include <algorithm>
#include <iterator>
#include <utility>

namespace linkbar {

const QByteArray& AddressLines::at(int position) const
{
    Q_ASSERT(has(position));
    return m_lines[std::size_t(position)];
}

Status AddressLines::insert(int position, const QByteArray& text)
{
    if (!canInsertAt(position))
        return cannotInsert();
    m_lines.insert(m_lines.begin() + position, text);
    return Status::success();
}

Status AddressLines::insert(int position, std::vector<QByteArray> texts)
{
    if (!canInsertAt(position))
        return cannotInsert();
    m_lines.insert(m_lines.begin() + position, std::make_move_iterator(texts.begin()),
                   std::make_move_iterator(texts.end()));
    return Status::success();
}

Status AddressLines::replace(int position, const QByteArray& text)
{
    if (!canInsertAt(position))
        return cannotInsert();
    if (std::size_t(position) == size())
        m_lines.push_back(text);
    else
        m_lines[std::size_t(position)] = text;
    return Status::success();
}

void AddressLines::remove(int position, int count)
{
    Q_ASSERT(position >= 0 && count >= 0);
    if (std::size_t(position) >= size())
        return;
    const std::size_t last = std::min(size(), std::size_t(position) + std::size_t(count));
    m_lines.erase(m_lines.begin() + position, m_lines.begin() + std::ptrdiff_t(last));
}

std::vector<QByteArray> AddressLines::take(int position, int count)
{
    Q_ASSERT(position >= 0 && count >= 0);
    if (std::size_t(position) >= size())
        return {};
    const auto first = m_lines.begin() + position;
    const auto last = m_lines.begin() +
                      std::ptrdiff_t(std::min(size(), std::size_t(position) + std::size_t(count)));
    std::vector<QByteArray> taken(std::make_move_iterator(first), std::make_move_iterator(last));
    m_lines.erase(first, last);
    return taken;
}

void AddressLines::moveBlock(int from, int count, int to)
{
    Q_ASSERT(from >= 0 && to >= 0 && count >= 0);
    Q_ASSERT(holds(std::size_t(std::max(from, to)) + std::size_t(count)));
    auto lines = m_lines.begin();
    if (to < from)
        std::rotate(lines + to, lines + from, lines + from + count);
    else
        std::rotate(lines + from, lines + from + count, lines + to + count);
}

void AddressLines::assign(std::vector<QByteArray> lines)
{
    m_lines = std::move(lines);
}

Status AddressLines::outOfBounds(int n)
{
    return Status::failure(QStringLiteral("List index out of bounds (%1)").arg(n));
}

Status AddressLines::cannotInsert()
{
    return Status::failure(QStringLiteral("Unable to insert a line"));
}

} // namespace linkbar
