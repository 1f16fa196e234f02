#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <unordered_set>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QTreeView;
class QWidget;

namespace linkbar {
class Node;
}

namespace linkbar::ui {

class TreeModel;

// Search as you type in the tree. A printable key typed in the tree (no Ctrl or Alt), or text
// from an input method, opens a one-line field above the tree holding it, and from then on the
// tree shows only what the field's text finds (TreeModel::filterBy), expanded, with the first
// match selected. Down and Up in the field move through the rows, Enter opens the selected entry,
// and the tree's command keys act on the selected node. Esc, or emptying the field, closes it
// and brings back the tree as it was: the same open categories, selected node and scroll
// position. Searching never changes the book.
class TreeFilter : public QObject
{
    Q_OBJECT

public:
    // `open` runs the Open command on the selected node.
    TreeFilter(QTreeView* tree, TreeModel* model, std::function<void()> open, QObject* parent);

    bool isOpen() const { return m_isOpen; }
    QLineEdit* field() const { return m_field; }
    // "12 项", or "无匹配".
    QLabel* countLabel() const { return m_count; }

    // Opens the field holding `text`, or adds `text` to it when it is open.
    void type(const QString& text);
    // Opens the field and gives it the keyboard: holding `text` in place of what it held, or
    // with an empty `text` as it was, its text selected.
    void open(const QString& text);
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the field, with the keyboard.
    void showField();
    bool treeKey(QKeyEvent* event);
    bool fieldKey(QKeyEvent* event);
    void textChanged(const QString& text);
    void aboutToReset();
    void reset();
    void expandShown();
    void selectSlot(int slot);
    void showCount();
    void saveTree();
    void restoreTree();

    QTreeView* m_tree;
    TreeModel* m_model;
    std::function<void()> m_open;
    QWidget* m_bar = nullptr;
    QLineEdit* m_field = nullptr;
    QLabel* m_count = nullptr;
    bool m_isOpen = false;
    bool m_searching = false; // the field's text is being applied

    // The tree as it was when the field opened.
    std::unordered_set<const Node*> m_expanded;
    const Node* m_selected = nullptr;
    int m_scrollTop = 0;
    int m_scrollLeft = 0;

    // The selection across a change of the book while filtered.
    const Node* m_current = nullptr;
    int m_currentSlot = 0;
};

} // namespace linkbar::ui
