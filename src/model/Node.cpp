#include "model/Node.h"

#include <algorithm>

namespace linkbar {

Node::~Node()
{
    // Trees may be as deep as they are long; tear them down without recursing.
    std::vector<std::unique_ptr<Node>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<Node> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->m_children)
            pending.push_back(std::move(child));
        node->m_children.clear();
    }
}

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
    const auto& siblings = m_parent->m_children;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const std::unique_ptr<Node>& n) { return n.get() == this; });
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
        stack.push_back(c.get());
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        ++count;
        for (const auto& c : n->m_children)
            stack.push_back(c.get());
    }
    return count;
}

} // namespace linkbar
