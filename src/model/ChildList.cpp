/*
 * Keeps child pointers in one heap block, a header with the pointers straight after it. Growing
 * allocates a new block, copies the pointers over and then frees the old one, so a pointer from
 * begin() or end() does not outlive it. The nodes themselves are never freed here.
 */
#include "model/ChildList.h"

#include <algorithm>
#include <new>
#include <utility>

namespace linkbar {

ChildList::Block* ChildList::allocate(std::size_t capacity)
{
    auto* block = static_cast<Block*>(::operator new(sizeof(Block) + capacity * sizeof(void*)));
    block->size = 0;
    block->capacity = static_cast<std::uint32_t>(capacity);
    return block;
}

void ChildList::release()
{
    ::operator delete(m_block);
    m_block = nullptr;
}

ChildList::ChildList(ChildList&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}

ChildList& ChildList::operator=(ChildList&& other) noexcept
{
    if (this != &other) {
        release();
        m_block = std::exchange(other.m_block, nullptr);
    }
    return *this;
}

void ChildList::reserve(std::size_t n)
{
    if (n <= (m_block ? m_block->capacity : 0))
        return;
    Block* block = allocate(n);
    block->size = static_cast<std::uint32_t>(size());
    // The source is still the old block, so it is freed only after the copy; without a block the
    // range is empty.
    std::copy(begin(), end(), block->items());
    release();
    m_block = block;
}

void ChildList::assign(Node* const* first, Node* const* last)
{
    const auto n = static_cast<std::size_t>(last - first);
    Block* block = nullptr;
    if (n > 0) {
        block = allocate(n);
        block->size = static_cast<std::uint32_t>(n);
        std::copy(first, last, block->items());
    }
    release();
    m_block = block;
}

void ChildList::insert(std::size_t pos, Node* const* first, Node* const* last)
{
    const auto n = static_cast<std::size_t>(last - first);
    if (n == 0)
        return;
    const std::size_t capacity = m_block ? m_block->capacity : 0;
    // A full block of 4 given 1 more grows to 8, given 6 more to 10.
    if (size() + n > capacity)
        reserve(std::max(size() + n, capacity * 2));
    Node** items = m_block->items();
    // Copies from the back because the two ranges overlap; with pos at the size nothing moves.
    std::copy_backward(items + pos, items + m_block->size, items + m_block->size + n);
    std::copy(first, last, items + pos);
    m_block->size += static_cast<std::uint32_t>(n);
}

void ChildList::erase(std::size_t pos)
{
    Node** items = m_block->items();
    std::copy(items + pos + 1, items + m_block->size, items + pos);
    // The room stays, so erasing the only child leaves a block of size 0, not nullptr.
    --m_block->size;
}

} // namespace linkbar
