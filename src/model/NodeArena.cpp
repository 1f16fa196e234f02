/*
 * Hands out nodes by reusing a released slot first and otherwise constructing one in the next
 * unused slot of the last block. Every slot up to the used mark holds a constructed node, released
 * or not, and clear() counts on this to destroy them all. Blocks are not moved while they are in
 * use, so a node's address holds until clear().
 */
#include "model/NodeArena.h"

#include "model/Node.h"
#include "platform/Memory.h"

#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define LINKBAR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LINKBAR_ASAN 1
#endif
#endif
#ifdef LINKBAR_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace linkbar {

namespace {

// Under AddressSanitizer a released node's slot is poisoned until it is used again, so that a
// stale Node* is reported as it would be for a node of its own allocation.
void poison([[maybe_unused]] const Node* nodes, [[maybe_unused]] std::size_t count)
{
#ifdef LINKBAR_ASAN
    ASAN_POISON_MEMORY_REGION(nodes, sizeof(Node) * count);
#endif
}

void unpoison([[maybe_unused]] const Node* nodes, [[maybe_unused]] std::size_t count)
{
#ifdef LINKBAR_ASAN
    ASAN_UNPOISON_MEMORY_REGION(nodes, sizeof(Node) * count);
#endif
}

} // namespace

NodeArena::~NodeArena()
{
    clear();
}

Node* NodeArena::make(QByteArray text)
{
    if (m_free != nullptr) {
        Node* node = m_free;
        // The link to the next free node lies in the slot itself, so the slot is unpoisoned before
        // it is read.
        unpoison(node, 1);
        m_free = node->m_parent;
        // release() already emptied the child list, so only the link and the text are set here.
        node->m_parent = nullptr;
        node->m_text = std::move(text);
        return node;
    }
    if (m_blocks.empty() || m_usedInLast == m_blocks.back().size)
        addBlock();
    Node* node = new (m_blocks.back().nodes + m_usedInLast) Node(std::move(text));
    ++m_usedInLast;
    return node;
}

void NodeArena::addBlock()
{
    Block block;
    if (m_blocks.size() < kSmallBlocks) {
        block.size = kSmallBlockNodes;
        block.nodes = static_cast<Node*>(::operator new(sizeof(Node) * block.size));
    } else {
        // With nodes of 40 bytes, 4194304 / 40 gives room for 104857 nodes and leaves 24 bytes
        // unused.
        block.size = kLargeBlockBytes / sizeof(Node);
        block.large = true;
        block.nodes = static_cast<Node*>(
            ::operator new(kLargeBlockBytes, std::align_val_t(platform::kLargePageBytes)));
        platform::preferLargePages(block.nodes, kLargeBlockBytes);
    }
    m_blocks.push_back(block);
    m_usedInLast = 0;
}

void NodeArena::release(Node* node)
{
    // The node stays constructed, so that clear() may destroy every slot it handed out.
    node->m_text = QByteArray();
    node->m_children = ChildList();
    node->m_parent = m_free;
    m_free = node;
    // Comes last, since the lines above still write to the slot.
    poison(node, 1);
}

void NodeArena::clear()
{
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        const Block& block = m_blocks[b];
        // Only the last block can be partly filled, as a new one is added when the one before it
        // is full.
        const std::size_t used = b + 1 == m_blocks.size() ? m_usedInLast : block.size;
        unpoison(block.nodes, used);
        for (std::size_t i = 0; i < used; ++i)
            block.nodes[i].~Node();
        // Memory from the aligned operator new must go back through the delete with the same
        // alignment.
        if (block.large)
            ::operator delete(block.nodes, std::align_val_t(platform::kLargePageBytes));
        else
            ::operator delete(block.nodes);
    }
    m_blocks.clear();
    m_usedInLast = 0;
    m_free = nullptr;
}

void NodeArena::swap(NodeArena& other) noexcept
{
    m_blocks.swap(other.m_blocks);
    std::swap(m_usedInLast, other.m_usedInLast);
    std::swap(m_free, other.m_free);
}

} // namespace linkbar
