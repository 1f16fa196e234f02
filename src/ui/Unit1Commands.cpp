// The side bar's tree commands: tool bar, pop-up menu and tree events.
#include "ui/Unit1.h"

#include "favorites/FavoritesCategory.h"
#include "model/Node.h"
#include "platform/AddressOpener.h"
#include "platform/TextCodec.h"
#include "ui/MessageBoxes.h"
#include "ui/TreeModel.h"
#include "ui/add.h"
#include "ui/changeurl.h"
#include "ui/setup.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QTreeView>
#include <algorithm>

namespace linkbar::ui {

namespace {

const char kNewCategory[] = "新建分类";
const char kAddEntryFailed[] = "请\"新建分类\"或先选中\"分类\"!";
const char kDeleteQuestionStart[] = "你真的要删除-- ";
const char kDeleteQuestionEnd[] = " --这个分类吗?";
// The steps as Undo and Redo name them.
const char kAddEntryStep[] = "添加网址邮件";
const char kAddCategoryStep[] = "添加分类";
const char kDeleteStep[] = "删除";
const char kRenameStep[] = "重命名";
const char kModifyStep[] = "修改";

// The bytes to store for a name the user typed. The tree file indents its records with tabs, and
// its reader counts leading spaces as indentation too: a name must not begin with either, or it
// would come back one level deeper.
QByteArray typedName(const QString& typed)
{
    qsizetype start = 0;
    while (start < typed.size() && (typed[start] == u' ' || typed[start] == u'\t'))
        ++start;
    return platform::toAnsi(typed.mid(start));
}

// The bytes to store for a name typed over a shown one. A text left exactly as it was shown
// keeps its bytes, also where they are not valid GBK or begin with blanks.
QByteArray nameBytes(const QString& typed, const QByteArray& shownBytes)
{
    if (typed == platform::fromAnsi(shownBytes))
        return shownBytes;
    return typedName(typed);
}

} // namespace

// Add entry: the new entry goes under the selected category, or under the selected entry's
// category.
void Tlinkbarfrm::ToolButton1Click()
{
    Node* category = selectedNode();
    if (category == nullptr || Form2 == nullptr)
        return;
    if (Node* parent = category->parent()) {
        category = parent;
        selectNode(category);
        TreeView1->expand(m_model->indexOf(category));
    }

    Form2->exec();
    const QString name = Form2->name();
    if (name.isEmpty())
        return;

    // The entry goes under whatever is selected now that the dialog has closed.
    category = selectedNode();
    if (category == nullptr)
        return;
    addEntry(category, typedName(name), platform::toAnsi(Form2->address()), kAddEntryStep);
}

void Tlinkbarfrm::addEntry(Node* category, const QByteArray& name, const QByteArray& address,
                           const char* what)
{
    const AddressBook::AddResult added =
        m_undo.AddEntry(category, name, address, QString::fromUtf8(what));
    if (added.node != nullptr)
        selectNode(added.node);
    if (!added.status)
        m_services.messageBoxes->showNotice(this, QString::fromUtf8(kAddEntryFailed));
}

// Add category: a new last category "新建分类", selected, ready to be renamed.
void Tlinkbarfrm::ToolButton2Click()
{
    const AddressBook::AddResult added = m_undo.AddCategory(
        platform::toAnsi(QString::fromUtf8(kNewCategory)), QString::fromUtf8(kAddCategoryStep));
    if (added.node != nullptr)
        selectNode(added.node);
}

// Delete: a category only after the user said Yes; an entry at once.
void Tlinkbarfrm::ToolButton3Click()
{
    Node* node = selectedNode();
    if (node == nullptr)
        return;
    if (node->isCategory()) {
        const QString question = QString::fromUtf8(kDeleteQuestionStart) +
                                 platform::fromAnsi(node->text()) +
                                 QString::fromUtf8(kDeleteQuestionEnd);
        if (m_services.messageBoxes->askYesNo(this, question) != MessageBoxes::Answer::Yes)
            return;
    }
    m_undo.DeleteNode(node, QString::fromUtf8(kDeleteStep));

    // The tree moves its current row to a neighbour of the deleted node; that neighbour becomes
    // the selected node, so Del can go on deleting.
    const QModelIndex current = TreeView1->currentIndex();
    if (current.isValid())
        TreeView1->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
}

void Tlinkbarfrm::ToolButton4Click()
{
    if (Form4 != nullptr)
        Form4->exec();
}

void Tlinkbarfrm::ToolButton5Click()
{
    close();
}

// Rename: edits the selected node's text in place, unless it may not be edited.
void Tlinkbarfrm::N4Click()
{
    Node* node = selectedNode();
    if (node == nullptr || !TreeView1Editing(node))
        return;
    const QModelIndex index = m_model->indexOf(node);
    TreeView1->scrollTo(index);
    TreeView1->edit(index);
}

// Modify: edits an entry's address in the Modify dialog.
void Tlinkbarfrm::N5Click()
{
    if (Form3 == nullptr)
        return;
    Form3->setAddress(QString());
    Node* entry = selectedNode();
    if (entry == nullptr || entry->isCategory())
        return;
    const AddressBook::AddressResult current = m_book.GetAddress(entry);
    if (!current.status)
        return;
    const QString shown = platform::fromAnsi(current.address);
    Form3->setAddress(shown);

    // The entry is looked up again after the dialog: it may not outlive it.
    const QPersistentModelIndex edited(m_model->indexOf(entry));
    Form3->exec();
    const QString typed = Form3->address();
    entry = m_model->nodeAt(edited);
    if (typed.isEmpty() || entry == nullptr)
        return;
    // An address confirmed unchanged keeps its bytes, also where they are not valid GBK. Like
    // every command but Add entry and rename, a failure (out-of-step data files) is silent.
    const Status changed =
        m_undo.SetAddress(entry, typed == shown ? current.address : platform::toAnsi(typed),
                          QString::fromUtf8(kModifyStep));
    Q_UNUSED(changed);
}

void Tlinkbarfrm::N7Click()
{
    close();
}

// Undo: takes back the last change to the book and selects the node it put back.
void Tlinkbarfrm::N14Click()
{
    if (m_undo.canUndo())
        showStepTaken(m_undo.undo());
}

// Redo: makes the last change taken back again.
void Tlinkbarfrm::N15Click()
{
    if (m_undo.canRedo())
        showStepTaken(m_undo.redo());
}

void Tlinkbarfrm::showStepTaken(Node* node)
{
    selectNode(node);
    if (node != nullptr)
        TreeView1->scrollTo(m_model->indexOf(node));
}

// Open: hands the selected entry's address, exactly as stored, to the desktop.
void Tlinkbarfrm::TreeView1DblClick()
{
    Node* entry = selectedNode();
    if (entry == nullptr || entry->isCategory() || m_services.opener == nullptr)
        return;
    const AddressBook::AddressResult address = m_book.GetAddress(entry);
    if (address.status)
        m_services.opener->open(address.address);
}

// Enter opens the selected entry, whatever Shift, Ctrl or Alt is held. While a text is being
// edited in place, the keys belong to the editor.
bool Tlinkbarfrm::TreeView1KeyDown(QKeyEvent* event)
{
    // A key the editor left unused travels on to the tree; it is not the tree's.
    const QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus != TreeView1)
        return false;
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    TreeView1DblClick();
    return true;
}

// A right or middle click selects the row under the pointer, or nothing below the last row;
// a right click then opens the pop-up menu there. A left click is the tree's own, except that a
// left click on no row leaves the selection as it is (so a double click there opens the
// selected entry).
bool Tlinkbarfrm::TreeView1MouseDown(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton)
        return !TreeView1->indexAt(pos).isValid();
    if (!(event->buttons() & (Qt::RightButton | Qt::MiddleButton)))
        return false;

    const QModelIndex index = treeRowAt(pos);
    if (index.isValid())
        TreeView1->setCurrentIndex(index);
    else
        TreeView1->selectionModel()->clear();

    // At the pointer as the window system gives it: the window's own idea of where it is can
    // lag behind a window manager that has just placed it.
    if (event->button() == Qt::RightButton)
        showPopupMenu(event->globalPosition().toPoint());
    return true;
}

// The Favorites category is rebuilt on every refresh: its name (and any node of the same name)
// is not edited in place.
bool Tlinkbarfrm::TreeView1Editing(const Node* node)
{
    return node != nullptr && !favorites::isFavoritesCategory(node);
}

QModelIndex Tlinkbarfrm::treeRowAt(const QPoint& pos) const
{
    // The row counts across the whole width, also beside a text that is narrower than the tree.
    const QHeaderView* header = TreeView1->header();
    const int columnLeft = header->sectionViewportPosition(0);
    const int columnRight = columnLeft + std::max(1, header->sectionSize(0)) - 1;
    return TreeView1->indexAt(QPoint(std::clamp(pos.x(), columnLeft, columnRight), pos.y()));
}

bool Tlinkbarfrm::TreeView1Edited(Node* node, const QString& text)
{
    const Status renamed =
        m_undo.RenameNode(node, nameBytes(text, node->text()), QString::fromUtf8(kRenameStep));
    if (!renamed) {
        showException(renamed.message());
        return false;
    }
    return true;
}

} // namespace linkbar::ui
