#include "ui/TreeFilter.h"

#include "model/AddressBook.h"
#include "model/Node.h"
#include "ui/FilterHighlight.h"
#include "ui/TreeModel.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>

namespace linkbar::ui {

namespace {

const char kCount[] = "%1 项";
const char kNoMatch[] = "无匹配";

// Text a key or an input method typed: printable characters only.
bool isTyped(const QString& text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

} // namespace

TreeFilter::TreeFilter(QTreeView* tree, TreeModel* model, std::function<void()> open,
                       QObject* parent)
    : QObject(parent), m_tree(tree), m_model(model), m_open(std::move(open))
{
    setObjectName(QStringLiteral("TreeFilter"));
    m_bar = new QWidget(tree->parentWidget());
    m_bar->setObjectName(QStringLiteral("FilterBar"));
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_field = new QLineEdit(m_bar);
    m_field->setObjectName(QStringLiteral("FilterField"));
    m_count = new QLabel(m_bar);
    m_count->setObjectName(QStringLiteral("FilterCount"));
    row->addWidget(m_field, 1);
    row->addWidget(m_count);
    m_bar->hide();
    // At the top of the tree.
    if (auto* box = qobject_cast<QBoxLayout*>(tree->parentWidget()->layout()))
        box->insertWidget(box->indexOf(tree), m_bar);

    tree->setItemDelegate(new FilterHighlight(model, tree));
    tree->installEventFilter(this);
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, &TreeFilter::textChanged);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &TreeFilter::aboutToReset);
    connect(model, &QAbstractItemModel::modelReset, this, &TreeFilter::reset);
}

void TreeFilter::type(const QString& text)
{
    showField();
    m_field->insert(text);
}

void TreeFilter::open(const QString& text)
{
    showField();
    if (!text.isEmpty())
        m_field->setText(text);
    m_field->selectAll();
}

void TreeFilter::showField()
{
    if (!m_isOpen) {
        saveTree();
        m_isOpen = true;
        // The tree's command keys act from the field too.
        m_field->addActions(m_tree->actions());
        m_bar->show();
    }
    m_field->setFocus();
}

void TreeFilter::close()
{
    if (!m_isOpen)
        return;
    const bool hadFocus = m_field->hasFocus();
    {
        const QSignalBlocker quiet(m_field);
        m_field->clear();
    }
    m_bar->hide();
    m_model->clearFilter();
    restoreTree();
    m_isOpen = false;
    if (hadFocus)
        m_tree->setFocus();
}

void TreeFilter::textChanged(const QString& text)
{
    if (!m_isOpen)
        return;
    if (text.isEmpty()) {
        close();
        return;
    }
    m_searching = true;
    m_model->filterBy(text);
    m_searching = false;
    expandShown();
    selectSlot(m_model->filter().firstMatch());
    showCount();
    // The first matches are on the screen before the next key is read.
    m_tree->viewport()->repaint();
}

void TreeFilter::aboutToReset()
{
    if (!m_isOpen || m_searching || !m_model->isFiltered())
        return;
    const QModelIndex current = m_tree->currentIndex();
    m_current = m_model->nodeAt(current);
    m_currentSlot = m_model->slotAt(current);
}

// The book changed while filtered: everything stays open, and the selection stays on its node
// or, when that went, on the row that took its place.
void TreeFilter::reset()
{
    if (!m_isOpen || m_searching || !m_model->isFiltered())
        return;
    expandShown();
    const search::BookFilter& filter = m_model->filter();
    int slot = m_current ? filter.slotOf(m_current) : 0;
    if (slot == 0 && m_currentSlot > 0)
        slot = std::min(m_currentSlot, filter.slotCount() - 1);
    selectSlot(slot);
    // The reset put the tree back at its top: the selected row comes back into sight.
    m_tree->scrollTo(m_tree->currentIndex());
    showCount();
}

// Every shown row that holds others is open. The model was just reset, so the view has not laid
// out its rows yet: an expanded row is only noted, and the one layout to come, of the rows in
// sight, finds them open. expandAll() would lay out and ask the flags of every shown row.
void TreeFilter::expandShown()
{
    for (const QModelIndex& parent : m_model->shownParents())
        m_tree->expand(parent);
}

void TreeFilter::selectSlot(int slot)
{
    if (slot <= 0) {
        m_tree->selectionModel()->clear();
        return;
    }
    m_tree->setCurrentIndex(m_model->indexOf(m_model->filter().node(slot)));
}

void TreeFilter::showCount()
{
    const int count = m_model->filter().matchCount();
    m_count->setText(count > 0 ? QString::fromUtf8(kCount).arg(count)
                               : QString::fromUtf8(kNoMatch));
}

void TreeFilter::saveTree()
{
    m_expanded.clear();
    const AddressBook& book = m_model->book();
    book.forEachPreOrder([this](const Node* node, int) {
        if (node->childCount() > 0 && m_tree->isExpanded(m_model->indexOf(node)))
            m_expanded.insert(node);
    });
    const QModelIndex current = m_tree->currentIndex();
    m_selected = current.isValid() && m_tree->selectionModel()->isSelected(current)
                     ? m_model->nodeAt(current)
                     : nullptr;
    m_scrollTop = m_tree->verticalScrollBar()->value();
    m_scrollLeft = m_tree->horizontalScrollBar()->value();
}

// Only nodes still in the book are opened and selected again: a node deleted while filtered is
// only compared, never followed.
void TreeFilter::restoreTree()
{
    const Node* selected = nullptr;
    m_model->book().forEachPreOrder([this, &selected](const Node* node, int) {
        if (node == m_selected)
            selected = node;
        if (m_expanded.count(node) != 0)
            m_tree->expand(m_model->indexOf(node));
    });
    m_expanded.clear();
    if (selected != nullptr)
        m_tree->setCurrentIndex(m_model->indexOf(selected));
    else
        m_tree->selectionModel()->clear();
    m_tree->doItemsLayout();
    m_tree->verticalScrollBar()->setValue(m_scrollTop);
    m_tree->horizontalScrollBar()->setValue(m_scrollLeft);
}

bool TreeFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree) {
        if (event->type() == QEvent::KeyPress)
            return treeKey(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::InputMethod) {
            const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
            if (isTyped(text) && QApplication::focusWidget() == m_tree) {
                type(text);
                return true;
            }
        }
    } else if (watched == m_field) {
        if (event->type() == QEvent::KeyPress)
            return fieldKey(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::ShortcutOverride) {
            // The tree's command keys (Del, Ctrl+A, …) are commands here, not editing keys.
            const auto* key = static_cast<QKeyEvent*>(event);
            const QKeySequence pressed(key->keyCombination());
            for (const QAction* action : m_tree->actions()) {
                for (const QKeySequence& shortcut : action->shortcuts()) {
                    if (shortcut.matches(pressed) == QKeySequence::ExactMatch) {
                        event->ignore();
                        return true;
                    }
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// Keys typed in the tree itself (not in its in-place editor).
bool TreeFilter::treeKey(QKeyEvent* event)
{
    if (QApplication::focusWidget() != m_tree)
        return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (m_isOpen && event->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (m_isOpen && event->key() == Qt::Key_Backspace) {
        m_field->setFocus();
        m_field->backspace();
        return true;
    }
    const QString text = event->text();
    // A blank does not start a search; inside one it separates words.
    if (!isTyped(text) || (!m_isOpen && text.trimmed().isEmpty()))
        return false;
    type(text);
    return true;
}

bool TreeFilter::fieldKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        // The tree moves its selection as if it had the keys.
        QKeyEvent moved(QEvent::KeyPress, event->key(), Qt::NoModifier);
        QApplication::sendEvent(m_tree, &moved);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_model->filter().matchCount() > 0)
            m_open();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return false;
    }
}

} // namespace linkbar::ui
