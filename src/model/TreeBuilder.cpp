/*
 * Builds child lists from the bottom up: add() makes nodes in pre-order, and close() gives a node
 * its children once no more can follow. m_from has one entry more than m_path, the first being for
 * the categories. The book stays in its reset from the constructor until finish() or the
 * destructor.
 */
#include "model/TreeBuilder.h"

#include "model/AddressBook.h"

#include <utility>

namespace linkbar {

TreeBuilder::TreeBuilder(AddressBook& book) : m_book(book), m_from{0}
{
    m_book.beginReset();
}

TreeBuilder::~TreeBuilder()
{
    if (!m_finished)
        m_book.endReset();
}

void TreeBuilder::add(int depth, QByteArray text)
{
    close(std::size_t(depth));
    Node* node = m_book.m_arena.make(std::move(text));
    node->m_parent = depth > 0 ? m_path.back() : &m_book.m_top;
    m_pending.push_back(node);
    m_path.push_back(node);
    m_from.push_back(m_pending.size());
    ++m_added;
}

// Gives each node on the path from `depth` down its gathered children and takes it off the path.
void TreeBuilder::close(std::size_t depth)
{
    while (m_path.size() > depth) {
        Node* node = m_path.back();
        const std::size_t from = m_from.back();
        // Depths 0, 1, 1, 0: the last add closes the first category with from = 1, gives it two
        // children and leaves only the category pending.
        node->m_children.assign(m_pending.data() + from, m_pending.data() + m_pending.size());
        m_pending.resize(from);
        m_path.pop_back();
        m_from.pop_back();
    }
}

void TreeBuilder::finish()
{
    if (m_finished)
        return;
    close(0);
    ChildList& categories = m_book.m_top.m_children;
    categories.insert(categories.size(), m_pending.data(), m_pending.data() + m_pending.size());
    m_pending.clear();
    m_book.m_nodeCount += m_added;
    m_finished = true;
    m_book.endReset();
}

} // namespace linkbar
