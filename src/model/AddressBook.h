#pragma once

#include "model/AddressLines.h"
#include "model/Node.h"
#include "model/NodeArena.h"
#include "model/Status.h"

#include <QByteArray>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace linkbar {

class AddressBookObserver;

// The tree of categories and entries plus the address list, one line per node in pre-order.
// Line n belongs to the node at position n (its zero-based pre-order index). A category's line
// holds its name, an entry's line its address. Every operation keeps the two in step when they
// were in step before. Only the data files can put them out of step (each fills its own half);
// the operations then act on whatever line stands at the computed position and fail with one of
// two messages: "List index out of bounds (n)" when a line to read is missing, "Unable to insert
// a line" when a line would go beyond the end of the list.
//
// Texts are bytes as the files hold them (GBK); nothing here decodes them. Node arguments must be
// nodes of this book; "entry" means a node with a parent, "category" a root node.
class AddressBook
{
public:
    struct [[nodiscard]] AddResult
    {
        Node* node = nullptr; // the new node; it is in the tree even when status failed
        Status status;
    };
    struct [[nodiscard]] AddressResult
    {
        QByteArray address;
        Status status;
    };
    // A node with its whole subtree as it left the book, to be put back: each node's text and
    // depth below the first, in pre-order, and the lines that left with them (fewer than the
    // nodes where the list ended inside the subtree, none where it ended before it).
    struct Subtree
    {
        struct Record
        {
            QByteArray text;
            int depth = 0;
        };
        std::vector<Record> nodes;
        std::vector<QByteArray> lines;
    };
    // A node's text and the line at its position (none where the list ends before it).
    struct NodeState
    {
        QByteArray text;
        std::optional<QByteArray> line;
    };

    AddressBook();
    ~AddressBook();
    AddressBook(const AddressBook&) = delete;
    AddressBook& operator=(const AddressBook&) = delete;

    // One observer (the tree's item model) hears of every change; nullptr for none.
    void setObserver(AddressBookObserver* observer) { m_observer = observer; }

    int categoryCount() const { return m_top.childCount(); }
    Node* category(int row) const { return m_top.child(row); }
    int nodeCount() const { return m_nodeCount; }
    bool isEmpty() const { return m_top.childCount() == 0; }

    // The address list. A loaded line, like a loaded text, does not end in a NUL: see
    // Node::text() for what that asks of a reader. GetAddress hands out a copy that does.
    const AddressLines& lines() const { return m_lines; }

    // The node's pre-order position, counted on demand (collapsed branches count too). Never fails.
    int NodePosition(const Node* node) const;
    // A new category after all others; its name goes into the list at its position (the end).
    // Fails only when the list is shorter than the tree ("Unable to insert a line"); the node
    // stays in the tree.
    AddResult AddCategory(const QByteArray& text);
    // A new last child of `parent` named `name`; `address` goes into the list at its position.
    // Fails like AddCategory, the node staying in the tree.
    AddResult AddEntry(Node* parent, const QByteArray& name, const QByteArray& address);
    // A new first category; its name becomes line 0. Cannot fail.
    AddResult AddFirstCategory(const QByteArray& text);
    // A new first child of `parent`; `address` goes in right after the parent's line. Fails like
    // AddCategory, the node staying in the tree.
    AddResult AddFirstEntry(Node* parent, const QByteArray& name, const QByteArray& address);
    // Removes the node with its whole subtree and one line per node removed, all taken at the
    // node's position; lines past the end of the list are simply not there to remove. Never fails.
    void DeleteNode(Node* node);
    // DeleteNode, handing back what left: putNode() with the same parent and row puts the book
    // and its list back as they were.
    Subtree takeNode(Node* node);
    // Makes the subtree child number `row` of `parent` (nullptr: a category) and puts its lines in
    // at the new node's position. Fails like AddCategory when the subtree brings lines and the
    // list ends before that position, the nodes staying in the tree.
    AddResult putNode(Node* parent, int row, Subtree subtree);
    // Gives the node a new text. A category's line changes first, and when that fails ("Unable to
    // insert a line") the node keeps its old text; an entry's line is never touched.
    [[nodiscard]] Status RenameNode(Node* node, const QByteArray& text);
    // Replaces the line at the entry's position (at the very end of the list it is appended).
    // Fails with "Unable to insert a line" beyond the end, changing nothing.
    [[nodiscard]] Status SetAddress(Node* entry, const QByteArray& text);
    // The node's text and line, and giving them back: restoreState() puts the text and the line
    // as stateOf() found them, a state without a line ending the list before the node. Fails
    // like SetAddress for a line beyond the end, changing nothing.
    NodeState stateOf(const Node* node) const;
    [[nodiscard]] Status restoreState(Node* node, const NodeState& state);
    // A copy of the line at the entry's position; fails with "List index out of bounds (n)" when
    // the list has no such line.
    AddressResult GetAddress(const Node* entry) const;
    // The last node in pre-order, at any depth, whose text is exactly `text`, or nullptr.
    Node* FindLastByText(const QByteArray& text) const;

    // Moves `node` with its whole subtree so that it becomes child number `row` of `parent`
    // (nullptr: of the categories), counted as the children are once the node has left; its
    // lines go with it. A category stays a category and an entry stays an entry, and nothing
    // moves into its own subtree. When the address list does not hold the node's lines, nothing
    // changes and the failure says so.
    Status MoveNode(Node* node, Node* parent, int row);

    // The same result as AddEntry for each item in turn, in time linear in the items.
    Status AddEntries(Node* parent, const std::vector<std::pair<QByteArray, QByteArray>>& items);

    // The node at a position, or nullptr past the last node.
    Node* NodeAt(int position) const;

    // The same result as AddFirstEntry for each item in turn (so the parent ends with the items
    // in reverse order), in time linear in the size of the book. Fails like AddFirstEntry, with
    // every node in the tree and none of the lines inserted.
    [[nodiscard]] Status
    AddFirstEntries(Node* parent, const std::vector<std::pair<QByteArray, QByteArray>>& items);

    // Loading: the tree file and the address file fill their halves independently.
    // A node appended here gets its images as any added node; parent nullptr appends a category.
    Node* appendNode(Node* parent, const QByteArray& text);
    void clearTree();
    void setLines(const std::vector<QByteArray>& lines);
    void setLines(AddressLines lines);
    // Takes every node and line of `loaded` (a book filled apart, e.g. by a load on another
    // thread), which is left empty; what this book held goes. Observers of this book see one
    // reset; `loaded` must have none.
    void takeOver(AddressBook& loaded);
    // Brackets a bulk change (such as a load) that observers should see as one reset.
    void beginReset();
    void endReset();

    // Calls visit(node, depth) for every node in pre-order, without recursion.
    void forEachPreOrder(const std::function<void(const Node*, int)>& visit) const;

private:
    friend class TreeBuilder;

    Node* insertNode(Node* parent, int row, const QByteArray& text);
    // Takes the node and its subtree out of the book, with their lines; `taken` (when given)
    // gets what left.
    void removeNode(Node* node, Subtree* taken);
    Node* holder(Node* parent) { return parent ? parent : &m_top; }
    // MoveNode's halves: whether the node may go there, and where its block of `size` lines,
    // now at `position`, starts once it has moved.
    bool mayMove(Node* node, Node* parent, int row);
    int movedLinesStart(const Node* node, Node* parent, int row, int position, int size);

    NodeArena m_arena; // every node but the top one
    Node m_top;        // hidden; its children are the categories
    AddressLines m_lines;
    int m_nodeCount = 0;
    int m_resetDepth = 0;
    AddressBookObserver* m_observer = nullptr;
};

} // namespace linkbar
