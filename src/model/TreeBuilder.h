#pragma once

#include <QByteArray>
#include <cstddef>
#include <vector>

namespace linkbar {

class AddressBook;
class Node;

// Appends nodes to a book's tree in pre-order, one pass and no recursion, giving every node a
// child list of exactly its size. The nodes join the tree, and the book's observer sees one
// reset, at finish().
class TreeBuilder
{
public:
    explicit TreeBuilder(AddressBook& book);
    // Without finish(), the nodes added stay out of the tree (the book lets them go with it).
    ~TreeBuilder();
    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;

    // The depth of the last node added, -1 before the first.
    int depth() const { return int(m_path.size()) - 1; }

    // Adds a node after the last one, at a depth from 0 to depth() + 1: one deeper is a child of
    // the last node, the same a sibling, shallower a sibling of its ancestor at that depth.
    void add(int depth, QByteArray text);

    // Hangs the nodes added into the tree.
    void finish();

private:
    void close(std::size_t depth);

    AddressBook& m_book;
    std::vector<Node*> m_path;       // the last node and its ancestors, the category first
    std::vector<Node*> m_pending;    // the children of the nodes on the path, gathered
    std::vector<std::size_t> m_from; // where in m_pending the children of each level begin
    int m_added = 0;
    bool m_finished = false;
};

} // namespace linkbar
