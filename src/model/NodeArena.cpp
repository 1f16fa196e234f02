#include "model/NodeArena.h"

#include "model/Node.h"

#include <new>
#include <utility>

namespace linkbar {

NodeArena::~NodeArena()
{
    clear();
}

Node* NodeArena::make(QByteArray text)
{
    if (m_free != nullptr) {
        Node* node = m_free;
        m_free = node->m_parent;
        node->m_parent = nullptr;
        node->m_text = std::move(text);
        return node;
    }
    if (m_usedInLast == kBlockNodes) {
        m_blocks.push_back(static_cast<Node*>(::operator new(sizeof(Node) * kBlockNodes)));
        m_usedInLast = 0;
    }
    Node* node = new (m_blocks.back() + m_usedInLast) Node(std::move(text));
    ++m_usedInLast;
    return node;
}

void NodeArena::release(Node* node)
{
    // The node stays constructed, so that clear() may destroy every slot it handed out.
    node->m_text = QByteArray();
    node->m_children = ChildList();
    node->m_parent = m_free;
    m_free = node;
}

void NodeArena::clear()
{
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        Node* block = m_blocks[b];
        const std::size_t used = b + 1 == m_blocks.size() ? m_usedInLast : kBlockNodes;
        for (std::size_t i = 0; i < used; ++i)
            block[i].~Node();
        ::operator delete(block);
    }
    m_blocks.clear();
    m_usedInLast = kBlockNodes;
    m_free = nullptr;
}

} // namespace linkbar
