#pragma once

#include "model/AddressBook.h"
#include "model/Status.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace linkbar {

// The user's changes to the book, to be taken back (undo) and made again (redo) one at a time,
// as many as were made since the start. A change goes through here to become a step, named by
// the caller for the menu. A step holds only what its change touched: the texts and lines of
// the nodes it took out, a node's text and line before and after an edit, where a node moved
// from and to. It finds its nodes again by their rows, from the categories down, so it never
// holds on to a node that may have gone.
//
// That only works while every change to the book is a step. The program's own rebuild of a
// category is not one: the stack is told before it (aboutToReplaceFirstCategory).
class UndoStack
{
public:
    explicit UndoStack(AddressBook& book);
    ~UndoStack();
    UndoStack(const UndoStack&) = delete;
    UndoStack& operator=(const UndoStack&) = delete;

    // The book's operations, each made one step named `what`, with the book's outcome. A change
    // that changed nothing (a failure, a text given back as it was, a move to where the node
    // stands) makes no step.
    AddressBook::AddResult AddEntry(Node* parent, const QByteArray& name, const QByteArray& address,
                                    const QString& what);
    AddressBook::AddResult AddCategory(const QByteArray& text, const QString& what);
    void DeleteNode(Node* node, const QString& what);
    [[nodiscard]] Status RenameNode(Node* node, const QByteArray& text, const QString& what);
    [[nodiscard]] Status SetAddress(Node* entry, const QByteArray& text, const QString& what);
    [[nodiscard]] Status MoveNode(Node* node, Node* parent, int row, const QString& what);
    // The caller has just added children to `parent` (nullptr: categories), from row `first` to
    // the last, through the book itself (an import adds many at once): one step.
    void appended(Node* parent, int first, const QString& what);

    bool canUndo() const;
    bool canRedo() const;
    // The name of the step undo() or redo() would take, or "" for none.
    QString undoName() const;
    QString redoName() const;
    bool isEmpty() const;

    // Takes back the last step done, or does again the last step taken back. Answers the node to
    // select: the one the step put back, edited or moved, or the place where the nodes it took
    // out stood (their parent, or a neighbouring category); nullptr for none.
    Node* undo();
    Node* redo();

    // The program, not the user, is about to take `replaced` (nullptr: nothing) out of the book
    // and put a category of its own making first. When `replaced` is the first category and no
    // step added, removed or moved a category at that row, the category stood first all along:
    // the steps inside it go (they would act on the new category's contents) and every other
    // step stays. Anything else moves the rows the steps count on, and every step goes.
    void aboutToReplaceFirstCategory(const Node* replaced);
    void clear();

    // Called after every change of what undo() and redo() would do.
    void setChanged(std::function<void()> changed) { m_changed = std::move(changed); }

private:
    struct Step;
    using Path = std::vector<int>;

    static Path pathOf(const Node* node);
    // The node at `path` (nullptr for the empty path: the categories' holder); false when the
    // book has no such node.
    bool find(const Path& path, Node*& node) const;
    void record(Step step);
    // Does (forward) or takes back a step; false when the book no longer holds what it needs.
    bool apply(Step& step, bool forward, Node*& touched);
    Node* travel(std::vector<Step>& from, std::vector<Step>& to, bool forward);
    void changed();

    AddressBook& m_book;
    std::vector<Step> m_done;
    std::vector<Step> m_undone;
    std::function<void()> m_changed;
};

} // namespace linkbar
