/*
 * Makes changes to the book and records each as a step that names nodes by paths of row numbers.
 * undo() and redo() take the last step off one stack, let apply() work it backward or forward, and
 * put it on the other. A new change empties the redo stack, and a step that cannot be applied
 * empties both, because each path is right only for the state of the book that its neighbouring
 * steps lead to.
 */
#include "model/UndoStack.h"

#include "model/Node.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace linkbar {

namespace {

// Where a step acts, seen from the first category: not there, inside it, or on its row (or
// both inside and outside it).
enum class Place { Outside, Inside, Across };

Place placeOf(const std::vector<int>& path)
{
    // The first number of a path is the category's row: {0} is the first category itself, {0, 3}
    // lies inside it and {2, 1} outside. The empty path, the holder of the categories, counts as
    // outside.
    if (path.empty() || path.front() != 0)
        return Place::Outside;
    return path.size() == 1 ? Place::Across : Place::Inside;
}

Place both(Place a, Place b)
{
    return a == b ? a : Place::Across;
}

} // namespace

struct UndoStack::Step
{
    // `count` siblings from `row` under the node at `parent`: in the book after the change when
    // `added`, out of it otherwise. While they are out, `taken` holds them, in row order.
    struct Nodes
    {
        Path parent;
        int row = 0;
        int count = 0;
        bool added = false;
        std::vector<AddressBook::Subtree> taken;
    };
    // The node at `at` had `before` and has `after`.
    struct Edit
    {
        Path at;
        AddressBook::NodeState before;
        AddressBook::NodeState after;
    };
    // A node moved: from `from`, with `toParent` its new parent's path then, to row `toRow`;
    // once moved it stands at `to`, and `fromParent` is its old parent's path, where it
    // stood at row `fromRow`.
    struct Move
    {
        Path from;
        Path toParent;
        int toRow = 0;
        Path to;
        Path fromParent;
        int fromRow = 0;
    };

    QString what;
    std::variant<Nodes, Edit, Move> change;

    Place place() const
    {
        if (const auto* nodes = std::get_if<Nodes>(&change)) {
            // The first sibling stands for all of them: entries share their category, and a run of
            // categories includes row 0 only when it starts there.
            Path first = nodes->parent;
            first.push_back(nodes->row);
            return placeOf(first);
        }
        if (const auto* edit = std::get_if<Edit>(&change))
            return placeOf(edit->at);
        const Move& move = std::get<Move>(change);
        return both(placeOf(move.from), placeOf(move.to));
    }
};

UndoStack::UndoStack(AddressBook& book) : m_book(book) {}

// Defaulted here, where Step is complete, because the vectors have to destroy their steps.
UndoStack::~UndoStack() = default;

bool UndoStack::canUndo() const
{
    return !m_done.empty();
}

bool UndoStack::canRedo() const
{
    return !m_undone.empty();
}

bool UndoStack::isEmpty() const
{
    return m_done.empty() && m_undone.empty();
}

QString UndoStack::undoName() const
{
    return m_done.empty() ? QString() : m_done.back().what;
}

QString UndoStack::redoName() const
{
    return m_undone.empty() ? QString() : m_undone.back().what;
}

UndoStack::Path UndoStack::pathOf(const Node* node)
{
    Path path;
    // The climb meets the deepest row first, hence the reversal. An entry at row 5 of the category
    // at row 2 gives {2, 5}, and nullptr gives the empty path.
    for (; node != nullptr; node = node->parent())
        path.push_back(node->row());
    std::reverse(path.begin(), path.end());
    return path;
}

bool UndoStack::find(const Path& path, Node*& node) const
{
    node = nullptr;
    // While node is nullptr the row picks a category, after that a child. On false, node may be
    // left at the last ancestor reached.
    for (const int row : path) {
        const int count = node != nullptr ? node->childCount() : m_book.categoryCount();
        if (row < 0 || row >= count)
            return false;
        node = node != nullptr ? node->child(row) : m_book.category(row);
    }
    return true;
}

void UndoStack::record(Step step)
{
    m_done.push_back(std::move(step));
    // Steps taken back name rows as they were before this change, so they can no longer be redone.
    m_undone.clear();
    changed();
}

void UndoStack::changed()
{
    if (m_changed)
        m_changed();
}

AddressBook::AddResult UndoStack::AddEntry(Node* parent, const QByteArray& name,
                                           const QByteArray& address, const QString& what)
{
    AddressBook::AddResult added = m_book.AddEntry(parent, name, address);
    if (added.node != nullptr)
        record({what, Step::Nodes{pathOf(parent), added.node->row(), 1, true, {}}});
    return added;
}

AddressBook::AddResult UndoStack::AddCategory(const QByteArray& text, const QString& what)
{
    AddressBook::AddResult added = m_book.AddCategory(text);
    if (added.node != nullptr)
        record({what, Step::Nodes{{}, added.node->row(), 1, true, {}}});
    return added;
}

void UndoStack::DeleteNode(Node* node, const QString& what)
{
    // The path and row are read while the node still stands in the book, before takeNode() removes
    // it.
    Step::Nodes nodes{pathOf(node->parent()), node->row(), 1, false, {}};
    nodes.taken.push_back(m_book.takeNode(node));
    record({what, std::move(nodes)});
}

Status UndoStack::RenameNode(Node* node, const QByteArray& text, const QString& what)
{
    AddressBook::NodeState before = m_book.stateOf(node);
    Status renamed = m_book.RenameNode(node, text);
    if (renamed && text != before.text)
        record({what, Step::Edit{pathOf(node), std::move(before), m_book.stateOf(node)}});
    return renamed;
}

Status UndoStack::SetAddress(Node* entry, const QByteArray& text, const QString& what)
{
    AddressBook::NodeState before = m_book.stateOf(entry);
    Status set = m_book.SetAddress(entry, text);
    if (set && before.line != text)
        record({what, Step::Edit{pathOf(entry), std::move(before), m_book.stateOf(entry)}});
    return set;
}

Status UndoStack::MoveNode(Node* node, Node* parent, int row, const QString& what)
{
    Step::Move move;
    // These are read before the move, the state redo starts from; to and fromParent are read after
    // it, the state undo starts from. They can differ for the same node: when {0, 1} moves under
    // {0, 3}, that parent then stands at {0, 2}, while toParent keeps {0, 3}.
    move.from = pathOf(node);
    move.toParent = pathOf(parent);
    move.toRow = row;
    Node* oldParent = node->parent();
    move.fromRow = node->row();
    Status moved = m_book.MoveNode(node, parent, row);
    if (!moved || (oldParent == parent && move.fromRow == row))
        return moved;
    move.to = pathOf(node);
    move.fromParent = pathOf(oldParent);
    record({what, std::move(move)});
    return moved;
}

void UndoStack::appended(Node* parent, int first, const QString& what)
{
    // With 10 children and first at 7, one step covers the 3 new ones.
    const int count = (parent != nullptr ? parent->childCount() : m_book.categoryCount()) - first;
    if (first >= 0 && count > 0)
        record({what, Step::Nodes{pathOf(parent), first, count, true, {}}});
}

Node* UndoStack::undo()
{
    return travel(m_done, m_undone, false);
}

Node* UndoStack::redo()
{
    return travel(m_undone, m_done, true);
}

Node* UndoStack::travel(std::vector<Step>& from, std::vector<Step>& to, bool forward)
{
    if (from.empty())
        return nullptr;
    Step step = std::move(from.back());
    from.pop_back();
    Node* touched = nullptr;
    if (apply(step, forward, touched)) {
        to.push_back(std::move(step));
        changed();
        return touched;
    }
    // The book is not as the step left it: none of the steps can be trusted any more.
    clear();
    return nullptr;
}

bool UndoStack::apply(Step& step, bool forward, Node*& touched)
{
    if (auto* nodes = std::get_if<Step::Nodes>(&step.change)) {
        Node* parent = nullptr;
        if (!find(nodes->parent, parent))
            return false;
        const int children = parent != nullptr ? parent->childCount() : m_book.categoryCount();
        // Redoing an addition and undoing a removal both put nodes back; the other two cases take
        // them out.
        if (forward == nodes->added) {
            // Back into the book, each at its row.
            if (nodes->row > children || int(nodes->taken.size()) != nodes->count)
                return false;
            // Going upward, each row exists or is the next free one when its turn comes: 4, 5, 6
            // for three nodes from row 4.
            for (int i = 0; i < nodes->count; ++i) {
                const AddressBook::AddResult put =
                    m_book.putNode(parent, nodes->row + i, std::move(nodes->taken[size_t(i)]));
                if (!put.status)
                    return false;
                if (i == 0)
                    touched = put.node;
            }
            nodes->taken = {};
            return true;
        }
        // Out of the book, the last first so that the rows before it stay as they are.
        if (nodes->row + nodes->count > children)
            return false;
        nodes->taken.resize(size_t(nodes->count));
        for (int i = nodes->count - 1; i >= 0; --i) {
            Node* node =
                parent != nullptr ? parent->child(nodes->row + i) : m_book.category(nodes->row + i);
            nodes->taken[size_t(i)] = m_book.takeNode(node);
        }
        // Counted after the removal, so the row now belongs to the category that moved up. When
        // the last of 5 categories went from row 4, left is 4 and the one at row 3 is chosen.
        const int left = m_book.categoryCount();
        touched = parent != nullptr   ? parent
                  : nodes->row < left ? m_book.category(nodes->row)
                  : left > 0          ? m_book.category(left - 1)
                                      : nullptr;
        return true;
    }
    if (auto* edit = std::get_if<Step::Edit>(&step.change)) {
        if (!find(edit->at, touched) || touched == nullptr)
            return false;
        return m_book.restoreState(touched, forward ? edit->after : edit->before).ok();
    }
    const Step::Move& move = std::get<Step::Move>(step.change);
    Node* parent = nullptr;
    // A null parent is valid here, as it means the level of the categories, but a null touched
    // means there is no node to move.
    if (!find(forward ? move.from : move.to, touched) || touched == nullptr ||
        !find(forward ? move.toParent : move.fromParent, parent))
        return false;
    // Calls the book directly, since this class's own MoveNode() would record a new step and empty
    // the redo stack.
    return m_book.MoveNode(touched, parent, forward ? move.toRow : move.fromRow).ok();
}

void UndoStack::aboutToReplaceFirstCategory(const Node* replaced)
{
    if (isEmpty())
        return;
    const bool first = replaced != nullptr && replaced->isCategory() && replaced->row() == 0;
    auto across = [](const Step& step) { return step.place() == Place::Across; };
    if (!first || std::any_of(m_done.begin(), m_done.end(), across) ||
        std::any_of(m_undone.begin(), m_undone.end(), across)) {
        clear();
        return;
    }
    auto inside = [](const Step& step) { return step.place() == Place::Inside; };
    // remove_if keeps the order of the remaining steps, which undo and redo depend on. Those steps
    // act outside the first category, so their rows do not rely on the ones dropped.
    m_done.erase(std::remove_if(m_done.begin(), m_done.end(), inside), m_done.end());
    m_undone.erase(std::remove_if(m_undone.begin(), m_undone.end(), inside), m_undone.end());
    changed();
}

void UndoStack::clear()
{
    m_done.clear();
    m_undone.clear();
    changed();
}

} // namespace linkbar
