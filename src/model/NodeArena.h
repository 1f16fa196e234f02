#pragma once

#include <QByteArray>
#include <cstddef>
#include <vector>

namespace linkbar {

class Node;

// Where a book's nodes live: in large blocks, so that a load of many nodes makes few allocations
// and letting the book go frees a few blocks instead of each node. A removed node goes on a free
// list and is used again for the next node made (under AddressSanitizer its slot is poisoned
// until then).
class NodeArena
{
public:
    NodeArena() = default;
    ~NodeArena();
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;

    // A node with the text and no parent or children.
    Node* make(QByteArray text);
    // Takes back a node that no longer hangs in the tree; its text and child list go.
    void release(Node* node);
    // Destroys every node.
    void clear();

private:
    static constexpr std::size_t kBlockNodes = 4096;

    std::vector<Node*> m_blocks;
    std::size_t m_usedInLast = kBlockNodes; // nodes made in the last block
    Node* m_free = nullptr;                 // released nodes, linked through their parent
};

} // namespace linkbar
