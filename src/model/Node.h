#pragma once

#include "model/ChildList.h"

#include <QByteArray>
#include <QtGlobal>
#include <utility>

namespace linkbar {

class AddressBook;
class NodeArena;
class TreeBuilder;

// One node of the tree. A root node is a category; any other node is an entry.
// The text is held as the bytes the files hold (GBK). The book makes and owns every node; a node
// only points at its children.
class Node
{
public:
    Node() = default;
    explicit Node(QByteArray text) : m_text(std::move(text)) {}
    ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The text as the tree file holds it. A loaded text is a slice of the file's bytes, shared
    // with every other text of the load, and does not end in a NUL: the byte after it is the
    // file's next byte, so Qt's usual promise that constData()[size()] is 0 does not hold. Read it
    // by its size (==, QByteArrayView, platform::fromAnsi); to hand it to anything that reads up
    // to a NUL (a C function, a system call, printf's %s), copy it first:
    // QByteArray(text.constData(), text.size()). A change to a text copies it first, as for any
    // shared byte array, so the other texts never see it. The same holds for the address lines.
    const QByteArray& text() const { return m_text; }

    // The node this one hangs under, or nullptr for a category.
    Node* parent() const;
    bool isCategory() const { return parent() == nullptr; }

    int childCount() const { return int(m_children.size()); }
    Node* child(int row) const
    {
        Q_ASSERT(row >= 0 && row < childCount());
        return m_children[size_t(row)];
    }

    // The index of this node among its siblings (among the categories for a category).
    int row() const;
    // 0 for a category, 1 for its entries, and so on.
    int depth() const;

    // A category shows image 0, an entry image 1, and image 2 while selected.
    int imageIndex() const { return isCategory() ? 0 : 1; }
    int selectedImageIndex() const { return isCategory() ? 0 : 2; }

    // Number of nodes below this one.
    int descendantCount() const;

private:
    friend class AddressBook;
    friend class NodeArena;
    friend class TreeBuilder;

    QByteArray m_text;
    Node* m_parent = nullptr; // the book's hidden top node for a category
    ChildList m_children;
};

// What a node holds, and why. A load makes one node per line of the tree file, in the arena's
// blocks (no allocation of its own), so each byte here is paid once per line of a large book:
// - the text, 24 bytes: a byte array that shares the tree file's bytes (no allocation and no
//   copy of the text; the file's bytes are kept once for the whole book), so that text() can
//   hand out a reference and a change copies only the text it changes;
// - the parent, 8 bytes: row(), depth() and the model's parent() climb by it;
// - the children, 8 bytes: one pointer, nullptr for the many entries without children (see
//   ChildList).
// The address of a node is not here: it is the node's line in the address book's list, kept as 8
// bytes into the address file's bytes (see AddressLines). A member added here costs every node
// of a large book (bench/storage/bench_book, bench/ui/bench_startup).
static_assert(sizeof(void*) != 8 || sizeof(Node) == 40, "a node takes 40 bytes");

} // namespace linkbar
