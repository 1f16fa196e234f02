#pragma once

#include "search/SearchIndex.h"
#include "search/SearchQuery.h"

#include <QString>
#include <utility>
#include <vector>

namespace linkbar {
class AddressBook;
class Node;
} // namespace linkbar

namespace linkbar::search {

// The part of the book a query shows: the nodes that match, every node under a category whose
// own name matches, the nodes kept in sight (added or renamed while searching), and the nodes
// that hold any of these. The shown nodes form a tree of slots: slot 0 stands for the top (its
// children are the shown categories), every other slot for one shown node, in pre-order.
//
// The search reads the book and never changes it. Its buffers keep their room from one run to
// the next, so a keystroke allocates nothing in proportion to the book.
class BookFilter
{
public:
    explicit BookFilter(const AddressBook& book) : m_book(book) {}

    void setQuery(const QString& text) { m_query = SearchQuery(text); }
    const SearchQuery& query() const { return m_query; }
    // The names or addresses changed or nodes came or went: the next run reads the book again.
    void invalidateIndex()
    {
        m_index.invalidate();
        m_narrowable = false;
    }
    const SearchIndex& index() const { return m_index; }

    // Keeps a node in sight, whatever the query, until forgetKept().
    void keep(const Node* node);
    // The node and its subtree are leaving the book.
    void forgetSubtree(const Node* node);
    void forgetKept()
    {
        m_kept.clear();
        m_narrowable = false;
    }

    // Works out what the query shows. When the query narrows the one of the last run
    // (SearchQuery::narrows) and nothing changed since, only what that run showed is looked at.
    void run();

    // The nodes that match or lie in a category that matches (not the ones shown only to hold
    // them, nor the ones only kept in sight).
    int matchCount() const { return m_matchCount; }
    // The first of these in pre-order, as a slot; 0 for none.
    int firstMatch() const { return m_firstMatch; }

    int slotCount() const { return int(m_slots.size()); }
    Node* node(int slot) const { return m_slots[std::size_t(slot)].node; }
    int parentSlot(int slot) const { return m_slots[std::size_t(slot)].parent; }
    int row(int slot) const { return m_slots[std::size_t(slot)].row; }
    // The slot's node's position in the book, in pre-order.
    int position(int slot) const { return m_slots[std::size_t(slot)].position; }
    int childCount(int slot) const { return m_slots[std::size_t(slot)].childCount; }
    int child(int slot, int row) const
    {
        return m_children[std::size_t(m_slots[std::size_t(slot)].childStart) + std::size_t(row)];
    }
    // Whether the slot's node matches itself or lies in a category that matches.
    bool isMatch(int slot) const { return m_slots[std::size_t(slot)].match; }
    // The slot that shows the node, or 0 when it is not shown.
    int slotOf(const Node* node) const;

    // The memory the filter holds besides the index, in bytes.
    std::size_t memoryBytes() const;

private:
    struct Slot
    {
        Node* node;
        int parent;
        int row;
        int childCount;
        int childStart;
        int position; // the node's in the book, in pre-order
        bool match;
    };
    struct Open
    {
        const Node* node;
        int slot; // 0 while not shown
        int position;
        int from; // the slot that showed it in the last run, when narrowing
        bool match;
    };

    bool isKept(const Node* node) const;
    bool matches(QByteArrayView name, QByteArrayView address,
                 const SearchIndex::Entry& entry) const;
    // Looks at a node below those in m_open, its parent last.
    void look(const Node* node, int position);
    void walkBook();
    void narrow();

    const AddressBook& m_book;
    SearchQuery m_query;
    SearchIndex m_index;
    std::vector<const Node*> m_kept;
    std::vector<Slot> m_slots;
    std::vector<int> m_children;
    std::vector<Open> m_open;                        // the nodes above the one being looked at
    std::vector<std::pair<const Node*, int>> m_walk; // the book's nodes being walked, next child
    SearchQuery m_ranQuery;                          // the query of the last run
    bool m_narrowable = false; // the slots are the last run's, and the book is as it was
    int m_written = 0;         // slots written in this run
    bool m_anyKept = false;
    int m_matchCount = 0;
    int m_firstMatch = 0;
};

} // namespace linkbar::search
