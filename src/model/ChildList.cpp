#include "model/ChildList.h"

#include <algorithm>
#include <utility>

namespace linkbar {

ChildList::ChildList(ChildList&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0u)),
      m_capacity(std::exchange(other.m_capacity, 0u))
{
}

ChildList& ChildList::operator=(ChildList&& other) noexcept
{
    if (this != &other) {
        delete[] m_data;
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0u);
        m_capacity = std::exchange(other.m_capacity, 0u);
    }
    return *this;
}

void ChildList::reserve(std::size_t n)
{
    if (n <= m_capacity)
        return;
    Node** data = new Node*[n];
    std::copy(begin(), end(), data);
    delete[] m_data;
    m_data = data;
    m_capacity = static_cast<std::uint32_t>(n);
}

void ChildList::assign(Node* const* first, Node* const* last)
{
    const auto n = static_cast<std::size_t>(last - first);
    Node** data = n == 0 ? nullptr : new Node*[n];
    std::copy(first, last, data);
    delete[] m_data;
    m_data = data;
    m_size = static_cast<std::uint32_t>(n);
    m_capacity = m_size;
}

void ChildList::insert(std::size_t pos, Node* const* first, Node* const* last)
{
    const auto n = static_cast<std::size_t>(last - first);
    if (m_size + n > m_capacity)
        reserve(std::max(std::size_t(m_size) + n, std::size_t(m_capacity) * 2));
    std::copy_backward(m_data + pos, m_data + m_size, m_data + m_size + n);
    std::copy(first, last, m_data + pos);
    m_size += static_cast<std::uint32_t>(n);
}

void ChildList::erase(std::size_t pos)
{
    std::copy(m_data + pos + 1, m_data + m_size, m_data + pos);
    --m_size;
}

} // namespace linkbar
