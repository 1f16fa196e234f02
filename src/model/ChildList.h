#pragma once

#include <cstddef>
#include <cstdint>

namespace linkbar {

class Node;

// A node's children. Most nodes of a book are entries without any, so the list is one pointer,
// nullptr while it is empty: 8 bytes in every node, where a std::vector takes 24. The pointer
// leads to one block that holds the count, the room and the children. A load makes the block
// exactly as long as it needs; adding grows it by doubling.
class ChildList
{
public:
    ChildList() = default;
    ~ChildList() { release(); }
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;
    ChildList(ChildList&& other) noexcept;
    ChildList& operator=(ChildList&& other) noexcept;

    std::size_t size() const { return m_block ? m_block->size : 0; }
    bool empty() const { return size() == 0; }
    Node* operator[](std::size_t i) const { return m_block->items()[i]; }
    Node* const* begin() const { return m_block ? m_block->items() : nullptr; }
    Node* const* end() const { return m_block ? m_block->items() + m_block->size : nullptr; }

    // Room for at least n children.
    void reserve(std::size_t n);
    // Replaces the children with [first, last), in a block of exactly that size.
    void assign(Node* const* first, Node* const* last);
    // Inserts [first, last) before index pos.
    void insert(std::size_t pos, Node* const* first, Node* const* last);
    void insert(std::size_t pos, Node* node) { insert(pos, &node, &node + 1); }
    void push_back(Node* node) { insert(size(), node); }
    void erase(std::size_t pos);

private:
    struct Block
    {
        std::uint32_t size;
        std::uint32_t capacity;
        Node** items() { return reinterpret_cast<Node**>(this + 1); }
        Node* const* items() const { return reinterpret_cast<Node* const*>(this + 1); }
    };
    static_assert(sizeof(Block) % alignof(void*) == 0, "the children follow the header");

    static Block* allocate(std::size_t capacity);
    void release();

    Block* m_block = nullptr;
};

} // namespace linkbar
