#pragma once

#include <cstddef>
#include <cstdint>

namespace linkbar {

class Node;

// A node's children: an array of pointers that a load makes exactly as long as it needs, in
// 16 bytes per node, where a std::vector takes 24. Adding grows it by doubling.
class ChildList
{
public:
    ChildList() = default;
    ~ChildList() { delete[] m_data; }
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;
    ChildList(ChildList&& other) noexcept;
    ChildList& operator=(ChildList&& other) noexcept;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Node* operator[](std::size_t i) const { return m_data[i]; }
    Node* const* begin() const { return m_data; }
    Node* const* end() const { return m_data + m_size; }

    // Room for at least n children.
    void reserve(std::size_t n);
    // Replaces the children with [first, last), in an array of exactly that size.
    void assign(Node* const* first, Node* const* last);
    // Inserts [first, last) before index pos.
    void insert(std::size_t pos, Node* const* first, Node* const* last);
    void insert(std::size_t pos, Node* node) { insert(pos, &node, &node + 1); }
    void push_back(Node* node) { insert(m_size, node); }
    void erase(std::size_t pos);

private:
    Node** m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;
};

} // namespace linkbar
