#include "search/BookFilter.h"

#include "model/AddressBook.h"
#include "model/Node.h"
#include "search/NodeMatcher.h"

#include <algorithm>
#include <cstdint>

namespace linkbar::search {

void BookFilter::keep(const Node* node)
{
    if (node != nullptr && !isKept(node))
        m_kept.push_back(node);
}

bool BookFilter::isKept(const Node* node) const
{
    return std::find(m_kept.begin(), m_kept.end(), node) != m_kept.end();
}

void BookFilter::forgetSubtree(const Node* node)
{
    m_kept.erase(std::remove_if(m_kept.begin(), m_kept.end(),
                                [node](const Node* kept) {
                                    for (const Node* n = kept; n != nullptr; n = n->parent()) {
                                        if (n == node)
                                            return true;
                                    }
                                    return false;
                                }),
                 m_kept.end());
}

void BookFilter::run()
{
    if (!m_index.isValid() || m_index.size() != m_book.nodeCount())
        m_index.rebuild(m_book);
    m_slots.clear();
    m_children.clear();
    m_open.clear();
    m_matchCount = 0;
    m_firstMatch = 0;
    m_slots.push_back(Slot{nullptr, -1, 0, 0, 0, false});

    const std::vector<QByteArray>& lines = m_book.lines();
    const int lineCount = int(lines.size());
    const bool anyKept = !m_kept.empty();
    int position = 0;
    m_book.forEachPreOrder([&](const Node* node, int depth) {
        const int at = position++;
        m_open.resize(std::size_t(depth));
        // An entry is also found by its address; a category's line is only its name again.
        const QByteArrayView address =
            depth > 0 && at < lineCount ? QByteArrayView(lines[std::size_t(at)]) : QByteArrayView();
        const bool inMatchingCategory = depth > 0 && m_open.front().match;
        const bool match = inMatchingCategory || NodeMatcher::matches(node->text(), address,
                                                                      m_index.letters(at), m_query);
        m_open.push_back(Open{node, 0, match});
        if (!match && !(anyKept && isKept(node)))
            return;
        // Shown: so are the nodes above it that are not yet.
        for (Open& open : m_open) {
            if (open.slot != 0)
                continue;
            const int parent = &open == &m_open.front() ? 0 : (&open - 1)->slot;
            open.slot = int(m_slots.size());
            Slot& above = m_slots[std::size_t(parent)];
            m_slots.push_back(
                Slot{const_cast<Node*>(open.node), parent, above.childCount++, 0, 0, open.match});
        }
        if (match) {
            ++m_matchCount;
            if (m_firstMatch == 0)
                m_firstMatch = m_open.back().slot;
        }
    });

    // Each slot's children side by side, in order.
    int start = 0;
    for (Slot& slot : m_slots) {
        slot.childStart = start;
        start += slot.childCount;
    }
    m_children.resize(std::size_t(start));
    for (int s = 1; s < int(m_slots.size()); ++s) {
        const Slot& slot = m_slots[std::size_t(s)];
        m_children[std::size_t(m_slots[std::size_t(slot.parent)].childStart) +
                   std::size_t(slot.row)] = s;
    }
}

int BookFilter::slotOf(const Node* node) const
{
    for (int s = 1; s < int(m_slots.size()); ++s) {
        if (m_slots[std::size_t(s)].node == node)
            return s;
    }
    return 0;
}

std::size_t BookFilter::memoryBytes() const
{
    return m_slots.capacity() * sizeof(Slot) + m_children.capacity() * sizeof(int) +
           m_open.capacity() * sizeof(Open) + m_kept.capacity() * sizeof(std::uintptr_t);
}

} // namespace linkbar::search
