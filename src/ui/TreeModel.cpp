/*
 * Presents the book's node tree to Qt views and turns the book's change notices into the matching
 * model signals. The book calls in pairs, one method before a change and one after it, and these
 * open and close a Qt insert, remove, move or reset. Unfiltered, rows map straight onto nodes;
 * filtered, they come from the search result, which is run again between the begin and the end of
 * a reset. Caches of rows, flags and icons are filled by const methods as views ask, and the
 * change notices empty those that could go stale. bookChanged goes out last, once the model is
 * consistent again.
 */
#include "ui/TreeModel.h"

#include "model/AddressBook.h"
#include "model/Node.h"
#include "platform/TextCodec.h"
#include "ui/PictureIcon.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QPainter>

namespace linkbar::ui {

namespace {

// A node among this many siblings or fewer is quicker to find by searching than by looking up
// its remembered row.
constexpr int kSearchedDirectly = 8;

// A dragged node: "process model position", so that only this tree takes it back.
const char kNodeMimeType[] = "application/x-linkbar-node";

// Process id in decimal, a space, then the model's address in hex: process 4321 with a model at
// 0x7f10 gives "4321 7f10". Two models in one process differ in the second part.
QByteArray dragOwner(const TreeModel* model)
{
    return QByteArray::number(QCoreApplication::applicationPid()) + ' ' +
           QByteArray::number(quintptr(model), 16);
}

} // namespace

TreeModel::TreeModel(AddressBook& book, QList<QIcon> images, QObject* parent)
    : QAbstractItemModel(parent), m_book(book), m_images(std::move(images)), m_filter(book)
{
    m_book.setObserver(this);
}

// The book is held by reference and outlives the model, so it must stop calling here before the
// model is gone.
TreeModel::~TreeModel()
{
    m_book.setObserver(nullptr);
}

void TreeModel::filterBy(const QString& text)
{
    beginResetModel();
    // Only a search that starts from the whole book forgets the kept nodes. A changed text during
    // a search leaves them, so a node added meanwhile stays in sight as the user types on.
    if (!m_filtered)
        m_filter.forgetKept();
    // The flag switches what an index carries, so it changes only between beginResetModel() and
    // endResetModel(), when views drop their old indexes.
    m_filtered = true;
    m_filter.setQuery(text);
    runFilter();
    endResetModel();
}

void TreeModel::runFilter()
{
    m_filter.run();
}

void TreeModel::clearFilter()
{
    if (!m_filtered)
        return;
    beginResetModel();
    m_filtered = false;
    m_filter.forgetKept();
    endResetModel();
}

// First half of a change while filtered. The reset opened here stays open until filterChanged()
// closes it, so the two must be called in turn with the mode unchanged between them.
void TreeModel::filterAboutToChange()
{
    m_filter.invalidateIndex();
    if (m_filtered)
        beginResetModel();
}

void TreeModel::filterChanged()
{
    if (!m_filtered)
        return;
    runFilter();
    endResetModel();
}

QModelIndexList TreeModel::shownParents() const
{
    QModelIndexList parents;
    if (!m_filtered)
        return parents;
    // Slot 0 is left out: it is the top, which has no index of its own to expand.
    for (int slot = 1; slot < m_filter.slotCount(); ++slot) {
        if (m_filter.childCount(slot) > 0)
            parents.append(slotIndex(slot));
    }
    return parents;
}

int TreeModel::slotOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return 0;
    // Compared at full pointer width before the cast to int, so a large id cannot be cut down to a
    // valid-looking slot. With a slotCount() of 5, ids 1 to 4 pass and 5 gives -1.
    const quintptr slot = index.internalId();
    return index.model() == this && slot > 0 && slot < quintptr(m_filter.slotCount()) ? int(slot)
                                                                                      : -1;
}

QModelIndex TreeModel::slotIndex(int slot) const
{
    return slot > 0 ? createIndex(m_filter.row(slot), 0, quintptr(slot)) : QModelIndex();
}

Node* TreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this ? static_cast<Node*>(index.internalPointer())
                                                    : nullptr;
}

QModelIndex TreeModel::nodeIndex(const Node* node) const
{
    return node != nullptr ? createIndex(rowOf(node), 0, const_cast<Node*>(node)) : QModelIndex();
}

Node* TreeModel::nodeAt(const QModelIndex& index) const
{
    if (!m_filtered)
        return nodeOf(index);
    const int slot = slotOf(index);
    return slot > 0 ? m_filter.node(slot) : nullptr;
}

QModelIndex TreeModel::indexOf(const Node* node) const
{
    if (!m_filtered)
        return nodeIndex(node);
    return node != nullptr ? slotIndex(m_filter.slotOf(node)) : QModelIndex();
}

// Finds the row in up to three steps: ask the node itself among few siblings, try the remembered
// row, then scan. With 500 siblings and one inserted at the top, a node remembered at 40 is now at
// 41; the check at 40 fails, and one scan corrects all the hints.
int TreeModel::rowOf(const Node* node) const
{
    const Node* parent = node->parent();
    const int count = parent ? parent->childCount() : m_book.categoryCount();
    auto sibling = [&](int row) { return parent ? parent->child(row) : m_book.category(row); };

    if (count <= kSearchedDirectly)
        return node->row();

    auto hint = m_rowHints.find(node);
    // The bound is tested first, because after a removal the remembered row may lie past the last
    // sibling.
    if (hint != m_rowHints.end() && hint->second < count && sibling(hint->second) == node)
        return hint->second;

    // One pass over the siblings refreshes the hints of all of them, so a burst of look-ups
    // among many siblings after an insertion costs one pass, not one pass each.
    int found = 0;
    for (int row = 0; row < count; ++row) {
        const Node* s = sibling(row);
        m_rowHints[s] = row;
        if (s == node)
            found = row;
    }
    return found;
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || parent.column() > 0)
        return {};
    if (m_filtered) {
        const int slot = slotOf(parent);
        if (slot < 0 || row >= m_filter.childCount(slot))
            return {};
        return createIndex(row, 0, quintptr(m_filter.child(slot, row)));
    }
    const Node* p = nodeOf(parent);
    const int count = p ? p->childCount() : m_book.categoryCount();
    if (row >= count)
        return {};
    Node* child = p ? p->child(row) : m_book.category(row);
    // The row is known here for free, so a later rowOf() for this child need not scan.
    if (count > kSearchedDirectly)
        m_rowHints[child] = row;
    return createIndex(row, 0, child);
}

QModelIndex TreeModel::parent(const QModelIndex& child) const
{
    if (m_filtered) {
        const int slot = slotOf(child);
        // A top row has parent slot 0, which slotIndex() turns into the invalid index, as Qt
        // expects for the root.
        return slot > 0 ? slotIndex(m_filter.parentSlot(slot)) : QModelIndex();
    }
    const Node* node = nodeOf(child);
    return node != nullptr ? nodeIndex(node->parent()) : QModelIndex();
}

int TreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    if (m_filtered) {
        const int slot = slotOf(parent);
        return slot >= 0 ? m_filter.childCount(slot) : 0;
    }
    const Node* p = nodeOf(parent);
    return p ? p->childCount() : m_book.categoryCount();
}

int TreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool TreeModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const
{
    const Node* node = nodeAt(index);
    if (node == nullptr)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return platform::fromAnsi(node->text());
    case Qt::DecorationRole:
        return iconFor(node->imageIndex(), node->selectedImageIndex());
    default:
        return {};
    }
}

bool TreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Node* node = nodeAt(index);
    if (node == nullptr || role != Qt::EditRole)
        return false;
    // With a commit function set, renaming is left to it entirely. dataChanged is not emitted here
    // but in nodeTextChanged(), when the book reports the new text.
    if (m_editCommit)
        return m_editCommit(node, value.toString());
    return m_book.RenameNode(node, platform::toAnsi(value.toString())).ok();
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const
{
    if (!m_filtered)
        return guardFlags(nodeOf(index));
    const int slot = slotOf(index);
    if (slot <= 0)
        return Qt::NoItemFlags;
    // Asked for again: the first thing looked at, before the node itself.
    const auto position = std::size_t(m_filter.position(slot));
    // An empty vector means everything was forgotten; it is sized again on the first question, one
    // place per node of the book.
    if (m_shownFlags.empty())
        m_shownFlags.resize(std::size_t(m_book.nodeCount()), 0);
    Qt::ItemFlags f;
    if (position < m_shownFlags.size() && m_shownFlags[position] != 0) {
        f = Qt::ItemFlags(m_shownFlags[position]);
    } else {
        // 0 can stand for "not yet" because guardFlags() gives a node at least enabled and
        // selectable. The value is stored before ItemNeverHasChildren is added: that flag depends
        // on the current search, while the stored flags outlive it.
        f = guardFlags(m_filter.node(slot));
        if (position < m_shownFlags.size())
            m_shownFlags[position] = f.toInt();
    }
    // While filtered any change of the book resets the model, so a row shown without children
    // keeps none as long as its index lives.
    if (m_filter.childCount(slot) == 0)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

// A guard that is not set permits: without an edit guard every node is editable, without a drag
// guard every node can be dragged.
Qt::ItemFlags TreeModel::guardFlags(const Node* node) const
{
    if (node == nullptr)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_editGuard || m_editGuard(node))
        f |= Qt::ItemIsEditable;
    if (!m_dragGuard || m_dragGuard(node))
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList TreeModel::mimeTypes() const
{
    return {QString::fromLatin1(kNodeMimeType)};
}

QMimeData* TreeModel::mimeData(const QModelIndexList& indexes) const
{
    // Exactly one node can be dragged; for none or several the null result makes the view start no
    // drag.
    return indexes.size() == 1 ? nodeDragData(nodeAt(indexes.first())) : nullptr;
}

Qt::DropActions TreeModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

// Carries the node's position in the book rather than its pointer, after the owner mark: "4321
// 7f10 12" is position 12. The caller owns the returned object.
QMimeData* TreeModel::nodeDragData(const Node* node) const
{
    if (node == nullptr)
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kNodeMimeType),
                  dragOwner(this) + ' ' + QByteArray::number(m_book.NodePosition(node)));
    return data;
}

Node* TreeModel::draggedNode(const QMimeData* data) const
{
    if (data == nullptr)
        return nullptr;
    const QByteArray carried = data->data(QString::fromLatin1(kNodeMimeType));
    // The space at the end belongs to the test: without it a model at 7f1 would accept the data of
    // one at 7f10.
    const QByteArray owner = dragOwner(this) + ' ';
    if (!carried.startsWith(owner))
        return nullptr;
    bool ok = false;
    const int position = carried.mid(owner.size()).toInt(&ok);
    return ok ? m_book.NodeAt(position) : nullptr;
}

// Icons are built once per pair of image numbers and shared by the nodes that use it. A number
// outside the list yields a null icon, not an error.
QIcon TreeModel::iconFor(int image, int selectedImage) const
{
    const auto key = std::make_pair(image, selectedImage);
    auto it = m_icons.find(key);
    if (it != m_icons.end())
        return it->second;
    const QIcon normal = m_images.value(image);
    const QIcon selected = m_images.value(selectedImage);
    QIcon icon = normal;
    if (!selected.isNull() && selectedImage != image) {
        // The drawing function holds its own copies of both icons, so it does not depend on the
        // model living on. QIcon takes ownership of the engine.
        icon = QIcon(
            new PictureIcon([normal, selected](QPainter& p, const QRectF& box, QIcon::Mode mode) {
                (mode == QIcon::Selected ? selected : normal).paint(&p, box.toRect());
            }));
    }
    m_icons.emplace(key, icon);
    return icon;
}

void TreeModel::nodesAboutToBeInserted(Node* parent, int first, int last)
{
    if (m_filtered) {
        // nodesInserted() is told nothing about the rows, so their place is remembered here for
        // it.
        m_insertParent = parent;
        m_insertFirst = first;
        m_insertLast = last;
        filterAboutToChange();
        return;
    }
    m_filter.invalidateIndex();
    beginInsertRows(indexOf(parent), first, last);
}

void TreeModel::nodesInserted()
{
    // An insertion shifts the positions of later nodes, which the flags are stored by. They must
    // go before the end call below, since views ask for flags again from then on.
    forgetShownFlags();
    if (m_filtered) {
        // A node a command added; not the many a refresh or an import brings.
        if (m_insertFirst == m_insertLast)
            m_filter.keep(m_insertParent ? m_insertParent->child(m_insertFirst)
                                         : m_book.category(m_insertFirst));
        // Comes after keep(), so that the search run in here already takes the new node into
        // account.
        filterChanged();
        emit bookChanged();
        return;
    }
    endInsertRows();
    emit bookChanged();
}

void TreeModel::nodesAboutToBeRemoved(Node* parent, int first, int last)
{
    if (m_filtered) {
        // Done before the removal, while the nodes can still be reached through their parent.
        for (int row = first; row <= last; ++row)
            m_filter.forgetSubtree(parent ? parent->child(row) : m_book.category(row));
        filterAboutToChange();
        return;
    }
    m_filter.invalidateIndex();
    beginRemoveRows(indexOf(parent), first, last);
}

void TreeModel::nodesRemoved()
{
    forgetShownFlags();
    // The removed nodes are about to be destroyed: forget their hints.
    m_rowHints.clear();
    if (m_filtered) {
        filterChanged();
        emit bookChanged();
        return;
    }
    endRemoveRows();
    emit bookChanged();
}

void TreeModel::nodeAboutToBeMoved(Node* oldParent, int from, Node* newParent, int before)
{
    if (m_filtered) {
        filterAboutToChange();
        return;
    }
    m_filter.invalidateIndex();
    // A moved row keeps its place in the view's selection and its open branches.
    m_moveAsReset = !beginMoveRows(indexOf(oldParent), from, from, indexOf(newParent), before);
    if (m_moveAsReset)
        beginResetModel();
}

void TreeModel::nodeMoved()
{
    forgetShownFlags();
    if (m_filtered) {
        filterChanged();
        emit bookChanged();
        return;
    }
    if (m_moveAsReset) {
        m_rowHints.clear();
        endResetModel();
    } else {
        endMoveRows();
    }
    emit bookChanged();
}

void TreeModel::nodeTextChanged(Node* node)
{
    m_filter.invalidateIndex();
    forgetShownFlags();
    // A rename while filtered does not run the search again: the row is only repainted, and
    // keeping the node holds it in sight at the next run.
    if (m_filtered)
        m_filter.keep(node);
    const QModelIndex i = indexOf(node);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
    emit bookChanged();
}

void TreeModel::addressChanged(Node*)
{
    // The search knows each address by what the index holds of it.
    m_filter.invalidateIndex();
    // No dataChanged: data() does not serve the address, so views have nothing to repaint.
    emit bookChanged();
}

void TreeModel::aboutToReset()
{
    m_filter.invalidateIndex();
    // Any node may go: none is kept in sight by its address any more.
    m_filter.forgetKept();
    // The reset opens in both modes, unlike in filterAboutToChange(), and resetDone() closes it.
    beginResetModel();
}

void TreeModel::resetDone()
{
    forgetShownFlags();
    m_rowHints.clear();
    // The result must be rebuilt before endResetModel(), because views read the new rows as soon
    // as that is called.
    if (m_filtered)
        runFilter();
    endResetModel();
    emit bookChanged();
}

} // namespace linkbar::ui
