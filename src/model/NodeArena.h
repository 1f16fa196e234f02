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
    // Trades nodes with another arena: each keeps the other's, where they are.
    void swap(NodeArena& other) noexcept;

private:
    // A book's first nodes go into small blocks. A book that grows past them gets blocks of whole
    // large pages, filled with a fault per large page instead of one per 4 KiB (tens of
    // megabytes of nodes in a large book; a fault costs microseconds).
    static constexpr std::size_t kSmallBlockNodes = 4096;
    static constexpr std::size_t kSmallBlocks = 32;
    static constexpr std::size_t kLargeBlockBytes = std::size_t{4} * 1024 * 1024;

    struct Block
    {
        Node* nodes = nullptr;
        std::size_t size = 0; // nodes it has room for
        bool large = false;   // aligned to a large page
    };
    void addBlock();

    std::vector<Block> m_blocks;
    std::size_t m_usedInLast = 0; // nodes made in the last block
    Node* m_free = nullptr;       // released nodes, linked through their parent
};

} // namespace linkbar
