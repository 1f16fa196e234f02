#pragma once

#include <QByteArray>
#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <functional>

class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QFrame;
class QMimeData;
class QTreeView;
class QWidget;

namespace linkbar {
class AddressBook;
class Node;
class UndoStack;
} // namespace linkbar

namespace linkbar::ui {

class TreeModel;
struct SideBarServices;

// Drags and drops on the side bar's tree, at points of the tree's viewport: a link becomes an
// entry of the category there, a node of this tree moves where DropRule says, a browser's
// bookmark file is imported after a question. It sets up the tree for them, marks where a drop
// would land, scrolls the tree near its edges and opens a category a drag rests on.
class SideBarDrops : public QObject
{
public:
    struct Context
    {
        const SideBarServices* services = nullptr; // the message boxes
        AddressBook* book = nullptr;
        UndoStack* undo = nullptr;
        QTreeView* tree = nullptr;
        TreeModel* model = nullptr; // the tree's
        QWidget* window = nullptr;  // the boxes' and the progress bar's parent
        // The tree's selected node, or nullptr; selecting one.
        std::function<Node*()> selectedNode;
        std::function<void(Node*)> selectNode;
        // The tree's row at a point of its viewport, counted across the whole width of the row.
        std::function<QModelIndex(const QPoint&)> rowAt;
        // Adds an entry as the Add command does; `what` names the step for Undo.
        std::function<void(Node* category, const QByteArray& name, const QByteArray& address,
                           const char* what)>
            addEntry;
        // Selects a node that was just moved or added and scrolls it into sight.
        std::function<void(Node*)> showNode;
    };

    explicit SideBarDrops(Context context);

    // Whether a drop at `pos` would be taken; taking it, and whether it was taken.
    bool wouldTake(const QMimeData* mime, const QPoint& pos);
    bool take(const QMimeData* mime, const QPoint& pos);
    // The tree viewport's drag and drop events; answers whether the event was handled.
    bool treeEvent(QEvent* event);

private:
    // How far a drop goes: whether it would be taken there, or taking it. Taken after the drag,
    // a question it asks waits until the drag has ended.
    enum class DropStep { Check, Take, TakeAfterDrag };
    void dragMoved(QDragMoveEvent* drag, bool entering);
    void followDrag(const QPoint& pos);
    void endDrag();
    void dropped(QDropEvent* drop);
    void showDropMark(const QMimeData* mime, const QPoint& pos, bool taken);
    // Every drop goes through here, the dragged node, the bookmark file and the link alike.
    bool dropOn(const QMimeData* mime, const QPoint& pos, DropStep step);
    bool dropLink(const QMimeData* mime, const QPoint& pos, DropStep step);
    bool dropNode(Node* node, const QPoint& pos, DropStep step);
    bool dropBookmarkFile(const QString& path, DropStep step);
    void showError(const QString& message);

    Context m_context;
    // The drag over the tree.
    struct DropState
    {
        QFrame* mark = nullptr;      // where a drop would land
        QPersistentModelIndex hover; // opened when a drag rests on it
    };
    DropState m_drop;
};

} // namespace linkbar::ui
