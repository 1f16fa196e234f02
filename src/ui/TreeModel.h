#pragma once

#include "model/AddressBookObserver.h"
#include "search/BookFilter.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>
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
// it and follows its changes. Each index carries its Node as the internal pointer.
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
        forgetSlotFlags();
    }
    void setEditCommit(EditCommit commit) { m_editCommit = std::move(commit); }
    void setDragGuard(DragGuard guard)
    {
        m_dragGuard = std::move(guard);
        forgetSlotFlags();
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

    Node* nodeAt(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;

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
    // The book changed: nodes came, went or moved, or a name or an address changed.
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

    int rowOf(const Node* node) const;
    QIcon iconFor(int image, int selectedImage) const;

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
    // The flags of each slot once asked for (0: not yet): a view lays out every shown row and
    // asks for its flags several times, and the guards that decide them read the node's names.
    // Only a name decides them, so a rename forgets them; so does each run of the filter.
    mutable std::vector<Qt::ItemFlags::Int> m_slotFlags;
    void forgetSlotFlags() { m_slotFlags.assign(m_slotFlags.size(), 0); }
    void runFilter();
    // The rows being inserted while filtered, kept in sight once they are in.
    Node* m_insertParent = nullptr;
    int m_insertFirst = 0;
    int m_insertLast = 0;
    void filterAboutToChange();
    void filterChanged();
};

} // namespace linkbar::ui
