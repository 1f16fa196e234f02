#pragma once

#include "model/AddressBookObserver.h"
#include "search/BookFilter.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>
#include <algorithm>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace linkbar {
class AddressBook;
class Node;
} // namespace linkbar

namespace linkbar::ui {

// Shows an address book in a tree view. The book holds all the data; this model only presents
// it and follows its changes.
//
// It has two modes, and an index carries something different in each:
// - the whole book (the usual): the index's internal pointer is its Node. A row is found among
//   its siblings by rowOf(), through remembered rows where there are many siblings;
// - filtered (filterBy() until clearFilter()): the index's internal id is its slot in the
//   search's result (search::BookFilter), a number from 1; slot 0 is the top, the invalid index.
//   The result is a tree of its own, and any change of the book resets the model.
// Only two pairs read or make an index: nodeOf()/nodeIndex() for the whole book, slotOf()/
// slotIndex() while filtered; everything else goes through them or through nodeAt()/indexOf().
// Two models of one mode each, the view switching between them, were weighed: the branch on the
// mode costs nothing measurable beside the view's own work per row, while a switch of model
// would drop the view's selection model and everything connected to it at each search.
class TreeModel : public QAbstractItemModel, private AddressBookObserver
{
    Q_OBJECT

public:
    // Decides whether a node's text may be edited in place.
    using EditGuard = std::function<bool(const Node*)>;
    // Takes the text the user typed in place; answers whether it was taken.
    using EditCommit = std::function<bool(Node*, const QString&)>;
    // Decides whether a node may be dragged.
    using DragGuard = std::function<bool(const Node*)>;

    // `images` are the tree's pictures; a node shows images[imageIndex], and
    // images[selectedImageIndex] while it is selected.
    TreeModel(AddressBook& book, QList<QIcon> images, QObject* parent = nullptr);
    ~TreeModel() override;

    AddressBook& book() const { return m_book; }

    void setEditGuard(EditGuard guard)
    {
        m_editGuard = std::move(guard);
        forgetShownFlags();
    }
    void setEditCommit(EditCommit commit) { m_editCommit = std::move(commit); }
    void setDragGuard(DragGuard guard)
    {
        m_dragGuard = std::move(guard);
        forgetShownFlags();
    }

    // What a node dragged from this tree carries: which node, readable only by this model.
    QMimeData* nodeDragData(const Node* node) const;
    // The node a drag from this tree carries, or nullptr for anything else (another program's
    // drag, another side bar's, a node that is gone).
    Node* draggedNode(const QMimeData* data) const;

    // Shows only what a search for `text` finds (search::BookFilter), expanded rows aside,
    // until clearFilter(). While filtered, every change of the book shows as a reset, and a node
    // added or renamed stays in sight whatever the search.
    void filterBy(const QString& text);
    void clearFilter();
    bool isFiltered() const { return m_filtered; }
    const search::BookFilter& filter() const { return m_filter; }
    // While filtered, the shown rows that hold other shown rows, in pre-order.
    QModelIndexList shownParents() const;

    Node* nodeAt(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;
    // While filtered, the slot in filter() that an index of this model shows; 0 for none.
    int slotAt(const QModelIndex& index) const
    {
        return m_filtered ? std::max(0, slotOf(index)) : 0;
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

signals:
    // The book changed (nodes added, removed or moved, a text or an address, a reset), after
    // the views have followed.
    void bookChanged();

private:
    void nodesAboutToBeInserted(Node* parent, int first, int last) override;
    void nodesInserted() override;
    void nodesAboutToBeRemoved(Node* parent, int first, int last) override;
    void nodesRemoved() override;
    void nodeAboutToBeMoved(Node* oldParent, int from, Node* newParent, int before) override;
    void nodeMoved() override;
    void nodeTextChanged(Node* node) override;
    void addressChanged(Node* entry) override;
    void aboutToReset() override;
    void resetDone() override;

    // The whole book: an index carries its node.
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex nodeIndex(const Node* node) const;
    // Filtered: an index carries its slot. slotOf() answers 0 for the invalid index (the top)
    // and -1 for an index that is no slot of this model's.
    int slotOf(const QModelIndex& index) const;
    QModelIndex slotIndex(int slot) const;
    int rowOf(const Node* node) const;
    QIcon iconFor(int image, int selectedImage) const;
    // What the edit and drag guards allow the node.
    Qt::ItemFlags guardFlags(const Node* node) const;

    AddressBook& m_book;
    QList<QIcon> m_images;
    EditGuard m_editGuard;
    EditCommit m_editCommit;
    DragGuard m_dragGuard;
    mutable std::map<std::pair<int, int>, QIcon> m_icons;
    // Where each node was last found among its siblings. A hint is checked before it is
    // trusted, so a stale one only costs a search; it keeps parent() cheap among many siblings.
    mutable std::unordered_map<const Node*, int> m_rowHints;
    bool m_moveAsReset = false; // a move the view could not follow row by row

    // While filtered an index carries its slot in m_filter instead of its node.
    search::BookFilter m_filter;
    bool m_filtered = false;
    // While filtered, the flags of each node once asked for, by its position in the book (0: not
    // yet): a view asks for the flags of every shown row as it lays them out, and the guards that
    // decide them read the node's names. Kept from one search to the next; any change of the book
    // forgets them.
    mutable std::vector<Qt::ItemFlags::Int> m_shownFlags;
    void forgetShownFlags() { m_shownFlags.clear(); }
    void runFilter();
    // The rows being inserted while filtered, kept in sight once they are in.
    Node* m_insertParent = nullptr;
    int m_insertFirst = 0;
    int m_insertLast = 0;
    void filterAboutToChange();
    void filterChanged();
};

} // namespace linkbar::ui
