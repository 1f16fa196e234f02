#include "model/AddressBook.h"

#include "model/AddressBookObserver.h"

#include <algorithm>
#include <utility>

namespace linkbar {

AddressBook::AddressBook() = default;
AddressBook::~AddressBook() = default;

void AddressBook::forEachPreOrder(const std::function<void(const Node*, int)>& visit) const
{
    struct Frame
    {
        const Node* node;
        size_t next;
    };
    std::vector<Frame> stack{{&m_top, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.node->m_children.size()) {
            stack.pop_back();
            continue;
        }
        const Node* child = top.node->m_children[top.next++];
        visit(child, int(stack.size()) - 1);
        stack.push_back({child, 0});
    }
}

int AddressBook::NodePosition(const Node* node) const
{
    Q_ASSERT(node != nullptr);
    // The node's position is its parent's plus one, plus the size of every earlier sibling's
    // subtree. Climb to the categories adding those up.
    int position = 0;
    const Node* n = node;
    for (; n->m_parent != &m_top; n = n->m_parent) {
        for (const auto& sibling : n->m_parent->m_children) {
            if (sibling == n)
                break;
            position += 1 + sibling->descendantCount();
        }
        position += 1;
    }
    // Among the categories, count whichever side of this one is shorter: the subtrees before it,
    // or those from it to the end taken from the number of nodes.
    const auto& roots = m_top.m_children;
    const size_t row = size_t(n->row());
    if (row <= roots.size() / 2) {
        for (size_t i = 0; i < row; ++i)
            position += 1 + roots[i]->descendantCount();
        return position;
    }
    int fromHere = 0;
    for (size_t i = row; i < roots.size(); ++i)
        fromHere += 1 + roots[i]->descendantCount();
    return position + m_nodeCount - fromHere;
}

Node* AddressBook::NodeAt(int position) const
{
    if (position < 0 || position >= m_nodeCount)
        return nullptr;
    // Skip whole subtrees that end before the position; step into the one that holds it.
    const Node* holder = &m_top;
    for (;;) {
        for (const auto& child : holder->m_children) {
            if (position == 0)
                return child;
            const int size = 1 + child->descendantCount();
            if (position < size) {
                holder = child;
                position -= 1;
                break;
            }
            position -= size;
        }
    }
}

Node* AddressBook::insertNode(Node* parent, int row, const QByteArray& text)
{
    Node* h = holder(parent);
    Q_ASSERT(row >= 0 && row <= h->childCount());
    if (m_observer && m_resetDepth == 0)
        m_observer->nodesAboutToBeInserted(parent, row, row);
    Node* node = m_arena.make(text);
    node->m_parent = h;
    h->m_children.insert(size_t(row), node);
    ++m_nodeCount;
    if (m_observer && m_resetDepth == 0)
        m_observer->nodesInserted();
    return node;
}

AddressBook::AddResult AddressBook::AddCategory(const QByteArray& text)
{
    AddResult r;
    r.node = insertNode(nullptr, m_top.childCount(), text);
    r.status = m_lines.insert(NodePosition(r.node), text);
    return r;
}

AddressBook::AddResult AddressBook::AddEntry(Node* parent, const QByteArray& name,
                                             const QByteArray& address)
{
    Q_ASSERT(parent != nullptr);
    AddResult r;
    r.node = insertNode(parent, parent->childCount(), name);
    r.status = m_lines.insert(NodePosition(r.node), address);
    return r;
}

AddressBook::AddResult AddressBook::AddFirstCategory(const QByteArray& text)
{
    AddResult r;
    r.node = insertNode(nullptr, 0, text);
    r.status = m_lines.insert(0, text);
    return r;
}

AddressBook::AddResult AddressBook::AddFirstEntry(Node* parent, const QByteArray& name,
                                                  const QByteArray& address)
{
    Q_ASSERT(parent != nullptr);
    AddResult r;
    r.node = insertNode(parent, 0, name);
    r.status = m_lines.insert(NodePosition(parent) + 1, address);
    return r;
}

Status AddressBook::AddFirstEntries(Node* parent,
                                    const std::vector<std::pair<QByteArray, QByteArray>>& items)
{
    Q_ASSERT(parent != nullptr);
    if (items.empty())
        return Status::success();
    const int n = int(items.size());
    if (m_observer && m_resetDepth == 0)
        m_observer->nodesAboutToBeInserted(parent, 0, n - 1);
    std::vector<Node*> fresh;
    fresh.reserve(items.size());
    parent->m_children.reserve(parent->m_children.size() + items.size());
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        Node* node = m_arena.make(it->first);
        node->m_parent = parent;
        fresh.push_back(node);
    }
    parent->m_children.insert(0, fresh.data(), fresh.data() + fresh.size());
    m_nodeCount += n;
    if (m_observer && m_resetDepth == 0)
        m_observer->nodesInserted();

    // One at a time, each address would go in right after the parent's line, so the lines end
    // in reverse order too. When the first insertion fails, every one fails the same way.
    std::vector<QByteArray> addresses;
    addresses.reserve(items.size());
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        addresses.push_back(it->second);
    return m_lines.insert(NodePosition(parent) + 1, addresses);
}

Status AddressBook::AddEntries(Node* parent,
                               const std::vector<std::pair<QByteArray, QByteArray>>& items)
{
    if (items.empty())
        return Status::success();
    // One at a time, each address would go in right after the one before it, following the
    // parent's subtree. When the first insertion fails, every one fails the same way.
    const int position = NodePosition(parent) + 1 + parent->descendantCount();
    const int first = parent->childCount();
    const int n = int(items.size());
    if (m_observer && m_resetDepth == 0)
        m_observer->nodesAboutToBeInserted(parent, first, first + n - 1);
    parent->m_children.reserve(parent->m_children.size() + items.size());
    for (const auto& item : items) {
        Node* node = m_arena.make(item.first);
        node->m_parent = parent;
        parent->m_children.push_back(node);
    }
    m_nodeCount += n;
    if (m_observer && m_resetDepth == 0)
        m_observer->nodesInserted();

    std::vector<QByteArray> addresses;
    addresses.reserve(items.size());
    for (const auto& item : items)
        addresses.push_back(item.second);
    return m_lines.insert(position, addresses);
}

bool AddressBook::mayMove(Node* node, Node* parent, int row)
{
    // A category's line is its name and an entry's its address: neither can become the other.
    if (node->isCategory() != (parent == nullptr))
        return false;
    for (const Node* p = parent; p != nullptr; p = p->parent()) {
        if (p == node)
            return false;
    }
    const Node* newHolder = holder(parent);
    const int room =
        newHolder == node->m_parent ? newHolder->childCount() - 1 : newHolder->childCount();
    return row >= 0 && row <= room;
}

int AddressBook::movedLinesStart(const Node* node, Node* parent, int row, int position, int size)
{
    // Counted in the list without the node's lines: at the node that will follow it, or at the
    // end of the new parent's subtree.
    const Node* newHolder = holder(parent);
    const Node* next = nullptr;
    for (int i = 0, seen = 0; i < newHolder->childCount(); ++i) {
        const Node* sibling = newHolder->child(i);
        if (sibling != node && seen++ == row) {
            next = sibling;
            break;
        }
    }
    const int target = next != nullptr     ? NodePosition(next)
                       : parent != nullptr ? NodePosition(parent) + 1 + parent->descendantCount()
                                           : m_nodeCount;
    return target > position ? target - size : target;
}

Status AddressBook::MoveNode(Node* node, Node* parent, int row)
{
    if (!mayMove(node, parent, row))
        return Status::failure(QStringLiteral("Cannot move the node there"));
    Node* oldHolder = node->m_parent;
    Node* newHolder = holder(parent);
    const int from = node->row();

    // The subtree's lines are contiguous from the node's position. Every line on the way to
    // where they go must be there.
    const int position = NodePosition(node);
    const int size = 1 + node->descendantCount();
    const int target = movedLinesStart(node, parent, row, position, size);
    if (!m_lines.holds(size_t(std::max(position, target)) + size_t(size)))
        return AddressLines::outOfBounds(int(m_lines.size()));
    if (newHolder == oldHolder && row == from)
        return Status::success();

    const int before = newHolder == oldHolder && row > from ? row + 1 : row;
    if (m_observer && m_resetDepth == 0)
        m_observer->nodeAboutToBeMoved(node->parent(), from, parent, before);
    newHolder->m_children.reserve(newHolder->m_children.size() + 1);
    oldHolder->m_children.erase(size_t(from));
    node->m_parent = newHolder;
    newHolder->m_children.insert(size_t(row), node);
    if (m_observer && m_resetDepth == 0)
        m_observer->nodeMoved();

    m_lines.moveBlock(position, size, target);
    return Status::success();
}

void AddressBook::DeleteNode(Node* node)
{
    removeNode(node, nullptr);
}

AddressBook::Subtree AddressBook::takeNode(Node* node)
{
    Subtree taken;
    removeNode(node, &taken);
    return taken;
}

void AddressBook::removeNode(Node* node, Subtree* taken)
{
    Q_ASSERT(node != nullptr && node->m_parent != nullptr);
    const int position = NodePosition(node);
    const int count = 1 + node->descendantCount();
    // One line leaves per node, always at the subtree's first position; past the end there is
    // nothing to remove.
    if (taken != nullptr) {
        taken->lines = m_lines.take(position, count);
        // The texts in pre-order, without recursing: trees may be as deep as they are long.
        taken->nodes.reserve(size_t(count));
        std::vector<std::pair<const Node*, int>> pending{{node, 0}};
        while (!pending.empty()) {
            const auto [n, depth] = pending.back();
            pending.pop_back();
            taken->nodes.push_back({n->m_text, depth});
            for (auto child = n->m_children.end(); child != n->m_children.begin();)
                pending.emplace_back(*--child, depth + 1);
        }
    } else {
        m_lines.remove(position, count);
    }

    Node* h = node->m_parent;
    const int row = node->row();
    Node* parent = node->parent();
    if (m_observer && m_resetDepth == 0)
        m_observer->nodesAboutToBeRemoved(parent, row, row);
    h->m_children.erase(size_t(row));
    m_nodeCount -= count;
    if (m_observer && m_resetDepth == 0)
        m_observer->nodesRemoved();
    // The subtree goes back to the arena, without recursing.
    std::vector<Node*> doomed{node};
    while (!doomed.empty()) {
        Node* n = doomed.back();
        doomed.pop_back();
        doomed.insert(doomed.end(), n->m_children.begin(), n->m_children.end());
        m_arena.release(n);
    }
}

AddressBook::AddResult AddressBook::putNode(Node* parent, int row, Subtree subtree)
{
    AddResult r;
    if (subtree.nodes.empty())
        return r;
    Node* h = holder(parent);
    Q_ASSERT(row >= 0 && row <= h->childCount());
    if (m_observer && m_resetDepth == 0)
        m_observer->nodesAboutToBeInserted(parent, row, row);
    Node* top = m_arena.make(std::move(subtree.nodes.front().text));
    top->m_parent = h;
    // Each node hangs under the last one a level above it; `ancestors` holds one per level.
    std::vector<Node*> ancestors{top};
    for (size_t i = 1; i < subtree.nodes.size(); ++i) {
        Subtree::Record& record = subtree.nodes[i];
        ancestors.resize(size_t(std::clamp(record.depth, 1, int(ancestors.size()))));
        Node* above = ancestors.back();
        Node* node = m_arena.make(std::move(record.text));
        node->m_parent = above;
        above->m_children.push_back(node);
        ancestors.push_back(node);
    }
    h->m_children.insert(size_t(row), top);
    m_nodeCount += int(subtree.nodes.size());
    if (m_observer && m_resetDepth == 0)
        m_observer->nodesInserted();
    r.node = top;
    if (!subtree.lines.empty())
        r.status = m_lines.insert(NodePosition(top), subtree.lines);
    return r;
}

Status AddressBook::RenameNode(Node* node, const QByteArray& text)
{
    Q_ASSERT(node != nullptr);
    if (node->isCategory()) {
        // The line changes first; when that fails the node keeps its old text.
        Status s = m_lines.replace(NodePosition(node), text);
        if (!s)
            return s;
    }
    node->m_text = text;
    if (m_observer && m_resetDepth == 0)
        m_observer->nodeTextChanged(node);
    return Status::success();
}

Status AddressBook::SetAddress(Node* entry, const QByteArray& text)
{
    Q_ASSERT(entry != nullptr);
    Status s = m_lines.replace(NodePosition(entry), text);
    if (s && m_observer && m_resetDepth == 0)
        m_observer->addressChanged(entry);
    return s;
}

AddressBook::NodeState AddressBook::stateOf(const Node* node) const
{
    Q_ASSERT(node != nullptr);
    NodeState state;
    state.text = node->m_text;
    const int position = NodePosition(node);
    if (m_lines.has(position))
        state.line = m_lines.at(position);
    return state;
}

Status AddressBook::restoreState(Node* node, const NodeState& state)
{
    Q_ASSERT(node != nullptr);
    const int position = NodePosition(node);
    if (state.line) {
        Status s = m_lines.replace(position, *state.line);
        if (!s)
            return s;
    } else if (m_lines.has(position)) {
        m_lines.remove(position, int(m_lines.size()) - position);
    }
    node->m_text = state.text;
    if (m_observer && m_resetDepth == 0) {
        m_observer->nodeTextChanged(node);
        if (!node->isCategory())
            m_observer->addressChanged(node);
    }
    return Status::success();
}

AddressBook::AddressResult AddressBook::GetAddress(const Node* entry) const
{
    Q_ASSERT(entry != nullptr);
    AddressResult r;
    const int position = NodePosition(entry);
    if (!m_lines.has(position)) {
        r.status = AddressLines::outOfBounds(position);
        return r;
    }
    // A copy of its own, ending in a NUL (see Node::text()): the Windows opener hands its bytes
    // to the shell as they are.
    const QByteArrayView line = m_lines.view(size_t(position));
    r.address = line.isNull() ? QByteArray() : QByteArray(line.constData(), line.size());
    return r;
}

Node* AddressBook::FindLastByText(const QByteArray& text) const
{
    const Node* found = nullptr;
    forEachPreOrder([&](const Node* n, int) {
        if (n->m_text == text)
            found = n;
    });
    return const_cast<Node*>(found);
}

Node* AddressBook::appendNode(Node* parent, const QByteArray& text)
{
    return insertNode(parent, holder(parent)->childCount(), text);
}

void AddressBook::clearTree()
{
    beginReset();
    m_top.m_children = ChildList();
    m_nodeCount = 0;
    m_arena.clear();
    endReset();
}

void AddressBook::setLines(const std::vector<QByteArray>& lines)
{
    m_lines.assign(lines);
}

void AddressBook::setLines(AddressLines lines)
{
    m_lines = std::move(lines);
}

void AddressBook::takeOver(AddressBook& loaded)
{
    Q_ASSERT(loaded.m_observer == nullptr && loaded.m_resetDepth == 0);
    beginReset();
    // Both moves leave `loaded` empty.
    m_top.m_children = std::move(loaded.m_top.m_children);
    // The categories hang under this book's hidden top node now.
    for (int row = 0; row < m_top.childCount(); ++row)
        m_top.child(row)->m_parent = &m_top;
    m_arena.swap(loaded.m_arena);
    loaded.m_arena.clear();
    m_lines = std::move(loaded.m_lines);
    m_nodeCount = std::exchange(loaded.m_nodeCount, 0);
    endReset();
}

void AddressBook::beginReset()
{
    if (m_resetDepth++ == 0 && m_observer)
        m_observer->aboutToReset();
}

void AddressBook::endReset()
{
    if (--m_resetDepth == 0 && m_observer)
        m_observer->resetDone();
}

} // namespace linkbar
