/*
 * Works out a node's place by climbing parent pointers and searching sibling lists, as no row or
 * depth is stored. The climb stops below the hidden top node, which parent() never returns.
 */
#include "model/Node.h"

#include <algorithm>
#include <vector>

namespace linkbar {

Node* Node::parent() const
{
    // The hidden top node has no parent; its children are the categories.
    if (m_parent == nullptr || m_parent->m_parent == nullptr)
        return nullptr;
    return m_parent;
}

int Node::row() const
{
    if (m_parent == nullptr)
        return 0;
    // Goes by m_parent, not parent(), so that a category finds its siblings under the hidden top
    // node.
    const auto& siblings = m_parent->m_children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return int(it - siblings.begin());
}

int Node::depth() const
{
    int d = 0;
    for (const Node* p = parent(); p != nullptr; p = p->parent())
        ++d;
    return d;
}

int Node::descendantCount() const
{
    int count = 0;
    std::vector<const Node*> stack;
    for (const auto& c : m_children)
        stack.push_back(c);
    // The explicit stack keeps a deep tree from using up the call stack.
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        ++count;
        for (const auto& c : n->m_children)
            stack.push_back(c);
    }
    return count;
}

} // namespace linkbar
