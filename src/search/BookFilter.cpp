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
    m_narrowable = false;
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
    m_narrowable = false;
}

// NodeMatcher::matches, with what the index knows ruling out most of the work.
bool BookFilter::matches(QByteArrayView name, QByteArrayView address,
                         const SearchIndex::Entry& entry) const
{
    for (const SearchQuery::Word& word : m_query.words()) {
        // A letter the name or address holds; failing that, the readings are looked at.
        if (word.oneLetter && ((entry.name | entry.address) & word.chars) != 0)
            continue;
        if (!word.oneLetter) {
            if ((!word.ascii || (word.chars & ~entry.name) == 0) &&
                NodeMatcher::find(name, word) >= 0)
                continue;
            if (!address.isEmpty() && (!word.ascii || (word.chars & ~entry.address) == 0) &&
                NodeMatcher::find(NodeMatcher::searchedPart(address), word) >= 0)
                continue;
        }
        if (word.spelled && (entry.letters & NodeMatcher::kHasReading) &&
            (word.letters & ~entry.letters) == 0 && NodeMatcher::spells(name, word))
            continue;
        return false;
    }
    return true;
}

void BookFilter::look(const Node* node, int position)
{
    const AddressLines& lines = m_book.lines();
    const std::size_t depth = m_open.size();
    // Everything in a category that matches matches; an entry is also found by its address (a
    // category's line is only its name again).
    bool match = depth > 0 && m_open.front().match;
    if (!match) {
        const QByteArrayView address = depth > 0 && std::size_t(position) < lines.size()
                                           ? lines.view(std::size_t(position))
                                           : QByteArrayView();
        match = matches(node->text(), address, m_index.at(position));
    }
    // Field by field: a record built whole and then copied costs more than the test above.
    Open& looked = m_open.emplace_back();
    looked.node = node;
    looked.slot = 0;
    looked.position = position;
    looked.from = 0;
    looked.match = match;
    if (!match && !(m_anyKept && isKept(node)))
        return;
    // Shown: so are the nodes above it that are not yet. A slot is written where the last run's
    // slots are no longer needed: never past the one being looked at.
    for (Open& open : m_open) {
        if (open.slot != 0)
            continue;
        const int parent = &open == &m_open.front() ? 0 : (&open - 1)->slot;
        open.slot = m_written++;
        if (std::size_t(open.slot) == m_slots.size())
            m_slots.emplace_back();
        Slot& slot = m_slots[std::size_t(open.slot)];
        slot.node = const_cast<Node*>(open.node);
        slot.parent = parent;
        slot.row = m_slots[std::size_t(parent)].childCount++;
        slot.childCount = 0;
        slot.position = open.position;
        slot.match = open.match;
    }
    if (match) {
        ++m_matchCount;
        if (m_firstMatch == 0)
            m_firstMatch = m_open.back().slot;
    }
}

void BookFilter::walkBook()
{
    m_slots.resize(1);
    m_walk.clear();
    int position = 0;
    const int categories = m_book.categoryCount();
    for (int c = 0; c < categories; ++c) {
        const Node* category = m_book.category(c);
        m_open.clear();
        look(category, position++);
        m_walk.assign(1, {category, 0});
        // Depth first without recursion: m_walk holds the nodes above the next one, each with
        // the row of its next child, as m_open does.
        while (!m_walk.empty()) {
            auto& [node, next] = m_walk.back();
            if (next == node->childCount()) {
                m_walk.pop_back();
                continue;
            }
            const Node* child = node->child(next++);
            m_open.resize(m_walk.size());
            look(child, position++);
            if (child->childCount() > 0)
                m_walk.emplace_back(child, 0);
        }
    }
}

// Only what the last run showed can match a query that narrows its query: its slots are looked
// at again in order, and the new ones written over them.
void BookFilter::narrow()
{
    const int last = int(m_slots.size());
    for (int from = 1; from < last; ++from) {
        const Slot old = m_slots[std::size_t(from)];
        // The nodes above it are the last run's slots up to its parent.
        while (!m_open.empty() && m_open.back().from != old.parent)
            m_open.pop_back();
        look(old.node, old.position);
        m_open.back().from = from;
    }
    m_slots.resize(std::size_t(m_written));
}

void BookFilter::run()
{
    if (!m_index.isValid() || m_index.size() != m_book.nodeCount()) {
        m_index.rebuild(m_book);
        m_narrowable = false;
    }
    const bool narrowing = m_narrowable && m_query.narrows(m_ranQuery);
    m_ranQuery = m_query;
    m_open.clear();
    m_matchCount = 0;
    m_firstMatch = 0;
    m_anyKept = !m_kept.empty();
    m_written = 1;
    if (m_slots.empty())
        m_slots.push_back(Slot{nullptr, -1, 0, 0, 0, -1, false});
    m_slots.front().childCount = 0;
    if (narrowing)
        narrow();
    else
        walkBook();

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
    m_narrowable = true;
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
           m_open.capacity() * sizeof(Open) + m_walk.capacity() * sizeof(m_walk.front()) +
           m_kept.capacity() * sizeof(std::uintptr_t);
}

} // namespace linkbar::search
