// The tree's own mouse and keyboard events: the right-click selection rule, opening by double
// click and Enter, shortcut keys that match only with their own modifiers, and keys that stay
// with the in-place editor.
#include "model/Node.h"
#include "platform/TextCodec.h"
#include "support/SideBarFixture.h"
#include "support/SmallBook.h"
#include "support/Typing.h"
#include "ui/TreeModel.h"
#include "ui/add.h"
#include "ui/changeurl.h"
#include "ui/setup.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTreeView>
#include <QWindow>
#include <QtTest>
#include <algorithm>

using linkbar::Node;
using linkbar::platform::fromAnsi;
using linkbar::platform::toAnsi;
using linkbar::ui::MessageBoxes;
using namespace testsupport;

namespace {

// Spot::Row and Spot::BesideText share a height and differ only in x, which tells a hit on the
// text from a hit on the rest of the row.
enum class Spot { Row, BesideText, BelowLastRow };

// A point in the tree's viewport: on the row of `text`, right of that row's text, or below
// the last row.
QPoint spotIn(const SideBarFixture& fx, Spot spot, const QString& text)
{
    // visualRect() answers in viewport coordinates, and so do the points returned here; pass them
    // through inWindow() before sending them to the window. For BelowLastRow the row gives only
    // the x.
    const QRect row = fx.tree->visualRect(fx.index(text));
    switch (spot) {
    case Spot::Row:
        return row.center();
    case Spot::BesideText:
        // Three pixels in from the right edge lies beside the text only while the text is shorter
        // than the viewport is wide, so use it with a short one.
        return QPoint(fx.tree->viewport()->width() - 3, row.center().y());
    case Spot::BelowLastRow:
        break;
    }
    // Five pixels above the viewport's bottom is free of rows only as long as the book is short
    // enough not to fill the tree; a longer fixture book would put a node here.
    return QPoint(row.center().x(), fx.tree->viewport()->height() - 5);
}

// Mouse input goes through the window, as the windowing system delivers it: a right press also
// brings the context-menu event the platform makes of it.
QWindow* windowOf(const SideBarFixture& fx)
{
    // windowHandle() is null for a widget that has no native window yet, so call this only after
    // fx.activate() has succeeded.
    return fx.bar->windowHandle();
}
QPoint inWindow(const SideBarFixture& fx, QPoint viewportPos)
{
    // mapTo() needs the bar to be an ancestor of the viewport. Without the mapping the events
    // would land off by the tree's place within the bar.
    return fx.tree->viewport()->mapTo(fx.bar.get(), viewportPos);
}

// What a key did: dialogs shown, addresses opened, nodes added or removed, questions asked,
// an editor opened.
QStringList observedEffects(const SideBarFixture& fx, int nodesBefore)
{
    // The list is compared whole, so the order of the steps below is part of what the data rows
    // expect: dialogs, opening, node count, boxes, editor.
    QStringList e;
    for (const QString& dialog : fx.dialogs.driven)
        e << "dialog " + dialog;
    // One "open" stands for any number of opened addresses; the count itself is checked in
    // opening().
    if (!fx.opener.opened.isEmpty())
        e << "open";
    // Only the net change is seen: one node added and another removed would give nothing. A
    // negative number brings its own sign, so only the plus is put in: 1 gives "nodes +1", -1
    // gives "nodes -1".
    const int change = fx.bar->book().nodeCount() - nodesBefore;
    if (change != 0)
        e << QStringLiteral("nodes %1%2").arg(change > 0 ? "+" : "").arg(change);
    e << fx.boxes.shown;
    if (fx.editor())
        e << "edit";
    return e;
}

} // namespace

// QTest keeps column values as QVariants, so both enums must be known to the meta-type system for
// addColumn() and QFETCH. The macro has to stand at global scope, hence after the unnamed
// namespace is closed.
Q_DECLARE_METATYPE(Qt::MouseButton)
Q_DECLARE_METATYPE(Spot)

class TestTreeEvents : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs each slot with the one of the same name ending in _data and runs it once per
    // row. Every run builds its own SideBarFixture, so no row sees the changes of another.
    void rightClickSelects_data();
    void rightClickSelects();
    void menuCommandUsesTheClickedNode_data();
    void menuCommandUsesTheClickedNode();
    void opening_data();
    void opening();
    void shortcutsMatchExactly_data();
    void shortcutsMatchExactly();
    void keysStayWithTheEditor_data();
    void keysStayWithTheEditor();
};

void TestTreeEvents::rightClickSelects_data()
{
    QTest::addColumn<Spot>("spot");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("selectedAfter");

    // Another node is selected before the press, so "邮件" shows that the selection moved, and an
    // empty name that it was cleared.
    QTest::newRow("right, on a row") << Spot::Row << Qt::RightButton << "邮件";
    QTest::newRow("right, beside a short text") << Spot::BesideText << Qt::RightButton << "邮件";
    QTest::newRow("right, below the last row") << Spot::BelowLastRow << Qt::RightButton << "";
    QTest::newRow("middle, on a row") << Spot::Row << Qt::MiddleButton << "邮件";
    QTest::newRow("middle, below the last row") << Spot::BelowLastRow << Qt::MiddleButton << "";
}

// The node under the pointer becomes selected (none below the last row); a right click opens
// the menu there, once, and the node stays selected when the menu closes unused.
void TestTreeEvents::rightClickSelects()
{
    QFETCH(Spot, spot);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, selectedAfter);

    SideBarFixture fx;
    QVERIFY(fx.activate());
    fx.select(QStringLiteral("新浪网"));
    // Counts menu requests made through the tree's signal. It must stay at zero: a request on top
    // of the menu that the press opens would be a second one.
    QSignalSpy menuRequests(fx.tree, &QWidget::customContextMenuRequested);
    const QPoint pos = spotIn(fx, spot, QStringLiteral("邮件"));

    // Press and release are sent apart, so that selection and menu are checked while the button is
    // still down.
    QTest::mousePress(windowOf(fx), button, {}, inWindow(fx, pos));
    QCOMPARE(fx.selected(), selectedAfter);
    // Selection and current index are separate in Qt. They have to agree, or keys would act on a
    // current row that does not look selected.
    QCOMPARE(fx.tree->currentIndex().isValid(), !selectedAfter.isEmpty());
    QMenu* menu = fx.bar->PopupMenu1;
    QCOMPARE(menu->isVisible(), button == Qt::RightButton);
    QCOMPARE(menuRequests.count(), 0);
    if (menu->isVisible()) {
        // At the pointer, moved up as far as it must to stay on the screen.
        const QPoint global = fx.tree->viewport()->mapToGlobal(pos);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. On a screen from 0
        // to 1079 the end is 1080; a menu 300 high then starts at 780 at the lowest, so a click at
        // 900 gives 780 and one at 500 stays 500. The x is expected unmoved, which needs room to
        // the right of the pointer.
        const int screenEnd = menu->screen()->geometry().bottom() + 1;
        QCOMPARE(menu->pos(), QPoint(global.x(), std::min(global.y(), screenEnd - menu->height())));
        QTest::mouseRelease(windowOf(fx), button, {}, inWindow(fx, pos));
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
    } else {
        QTest::mouseRelease(windowOf(fx), button, {}, inWindow(fx, pos));
    }
    QCOMPARE(fx.selected(), selectedAfter);
    QCOMPARE(fx.treeLines(), kTreeLines);
}

void TestTreeEvents::menuCommandUsesTheClickedNode_data()
{
    QTest::addColumn<Spot>("spot");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<QStringList>("tree");

    // With no node under the pointer the command must not fall back on the entry selected before:
    // no dialog, no box, the same tree.
    QTest::newRow("Add entry below the last row: nothing")
        << Spot::BelowLastRow << "N3" << QStringList() << kTreeLines;
    // The new entry comes after 张三 under 邮件. Had the command used the earlier selection, 新浪网, it
    // would be under 常用网站.
    QTest::newRow("Add entry on a category")
        << Spot::Row << "N3" << QStringList{"Form2"}
        << QStringList{"IE收藏夹", "常用网站", "\t新浪网", "邮件", "\t张三", "\t李四"};
    // No answer is queued for the question, and the category is expected to stay.
    QTest::newRow("Delete on a category asks about it")
        << Spot::Row << "N2" << QStringList() << kTreeLines;
}

void TestTreeEvents::menuCommandUsesTheClickedNode()
{
    QFETCH(Spot, spot);
    QFETCH(QString, item);
    QFETCH(QStringList, dialogs);
    QFETCH(QStringList, tree);

    SideBarFixture fx;
    QVERIFY(fx.activate());
    fx.select(QStringLiteral("新浪网"));
    const QPoint pos = inWindow(fx, spotIn(fx, spot, QStringLiteral("邮件")));
    QTest::mouseClick(windowOf(fx), Qt::RightButton, {}, pos);
    QMenu* menu = fx.bar->PopupMenu1;
    QVERIFY(menu->isVisible());

    // Set before the item is clicked, because the dialog opens as a result of that click. In the
    // rows without a dialog the handler is left unused, and the empty list of driven dialogs
    // proves it.
    fx.dialogs.onNext([](QWidget* d) {
        typeInto(d, QStringLiteral("李四"));
        press(d, Qt::Key_Return);
    });
    // The lookup goes by object name and gives null for an unknown one, so the check has to come
    // before the action's geometry is asked for.
    QAction* action = fx.bar->findChild<QAction*>(item);
    QVERIFY(action);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    // The menu may close only after further events, so this polls instead of checking once.
    QTRY_VERIFY(!menu->isVisible());

    QCOMPARE(fx.dialogs.driven, dialogs);
    QCOMPARE(fx.treeLines(), tree);
    if (item == "N2")
        QCOMPARE(fx.boxes.shown, QStringList{"question: 你真的要删除-- 邮件 --这个分类吗?"});
    else
        QCOMPARE(fx.boxes.shown, QStringList());
}

void TestTreeEvents::opening_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("opens");

    const QStringList keys{"Return",      "keypad Enter", "Shift+Return",
                           "Ctrl+Return", "Alt+Return",   "Ctrl+Z"};
    // Six keys on an entry and on a category make twelve rows. Unlike the commands in
    // shortcutsMatchExactly(), Return opens an entry with Shift, Ctrl or Alt held too.
    for (const QString& how : keys) {
        QTest::addRow("entry, %s", qPrintable(how)) << "新浪网" << how << true;
        QTest::addRow("category, %s", qPrintable(how)) << "常用网站" << how << false;
    }
    // clang-format off
    //                                                                     selected      how                     opens
    QTest::newRow("nothing selected, Return")                           << ""         << "Return"             << false;
    QTest::newRow("double click on an entry")                           << "新浪网"   << "double click"       << true;
    QTest::newRow("double click on a category")                         << "常用网站" << "double click"       << false;
    // The first click lands on no row and leaves the selection as it was.
    QTest::newRow("double click below the last row, entry selected")    << "新浪网"   << "double click below" << true;
    QTest::newRow("double click below the last row, category selected") << "常用网站" << "double click below" << false;
    QTest::newRow("menu item")                                          << "新浪网"   << "menu"               << true;
    // clang-format on
}

void TestTreeEvents::opening()
{
    QFETCH(QString, selected);
    QFETCH(QString, how);
    QFETCH(bool, opens);

    SideBarFixture fx;
    QVERIFY(fx.activate());
    fx.select(selected);

    if (how == "Return")
        QTest::keyClick(fx.tree, Qt::Key_Return);
    else if (how == "keypad Enter")
        QTest::keyClick(fx.tree, Qt::Key_Enter, Qt::KeypadModifier);
    else if (how == "Shift+Return")
        QTest::keyClick(fx.tree, Qt::Key_Return, Qt::ShiftModifier);
    else if (how == "Ctrl+Return")
        QTest::keyClick(fx.tree, Qt::Key_Return, Qt::ControlModifier);
    else if (how == "Alt+Return")
        QTest::keyClick(fx.tree, Qt::Key_Return, Qt::AltModifier);
    else if (how == "Ctrl+Z")
        QTest::keyClick(fx.tree, Qt::Key_Z, Qt::ControlModifier);
    else if (how == "double click")
        QTest::mouseDClick(windowOf(fx), Qt::LeftButton, {},
                           inWindow(fx, spotIn(fx, Spot::Row, selected)));
    else if (how == "double click below")
        QTest::mouseDClick(windowOf(fx), Qt::LeftButton, {},
                           inWindow(fx, spotIn(fx, Spot::BelowLastRow, selected)));
    else if (how == "menu")
        fx.bar->N8->trigger();

    // The whole list is compared, so an entry opened twice by one double click fails as well as
    // one not opened.
    QCOMPARE(fx.opener.opened,
             opens ? QList<QByteArray>{"http://www.sina.com.cn"} : QList<QByteArray>());
    QCOMPARE(fx.boxes.shown, QStringList());
}

// Commands are paired with the same key under an extra modifier; an empty list means that the key
// must do nothing at all.
void TestTreeEvents::shortcutsMatchExactly_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("effects");

    const QString entry = QStringLiteral("新浪网");
    QTest::newRow("Del") << QKeySequence(Qt::Key_Delete) << entry << QStringList{"nodes -1"};
    // Only the question is expected and no "nodes" item: without a queued answer nothing is
    // deleted. An entry, in the row before, goes without being asked about.
    QTest::newRow("Del on a category")
        << QKeySequence(Qt::Key_Delete) << "邮件"
        << QStringList{"question: 你真的要删除-- 邮件 --这个分类吗?"};
    QTest::newRow("Shift+Del") << QKeySequence(Qt::SHIFT | Qt::Key_Delete) << entry
                               << QStringList();
    QTest::newRow("Ctrl+Del") << QKeySequence(Qt::CTRL | Qt::Key_Delete) << entry << QStringList();
    // The dialog is left with Esc, so no "nodes +1" follows it.
    QTest::newRow("Ctrl+A") << QKeySequence(Qt::CTRL | Qt::Key_A) << entry
                            << QStringList{"dialog Form2"};
    QTest::newRow("Ctrl+Shift+A") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A) << entry
                                  << QStringList();
    QTest::newRow("Ctrl+Alt+A") << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A) << entry
                                << QStringList();
    QTest::newRow("Ctrl+F") << QKeySequence(Qt::CTRL | Qt::Key_F) << entry
                            << QStringList{"nodes +1"};
    QTest::newRow("Ctrl+Shift+F") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F) << entry
                                  << QStringList();
    QTest::newRow("Ctrl+Z") << QKeySequence(Qt::CTRL | Qt::Key_Z) << entry << QStringList{"open"};
    QTest::newRow("Ctrl+Shift+Z") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) << entry
                                  << QStringList();
    QTest::newRow("F4") << QKeySequence(Qt::Key_F4) << entry << QStringList{"dialog Form3"};
    QTest::newRow("Shift+F4") << QKeySequence(Qt::SHIFT | Qt::Key_F4) << entry << QStringList();
    QTest::newRow("F2") << QKeySequence(Qt::Key_F2) << entry << QStringList{"edit"};
    QTest::newRow("Ctrl+F2") << QKeySequence(Qt::CTRL | Qt::Key_F2) << entry << QStringList();
    QTest::newRow("F1") << QKeySequence(Qt::Key_F1) << entry << QStringList{"dialog Form4"};
    QTest::newRow("Alt+F1") << QKeySequence(Qt::ALT | Qt::Key_F1) << entry << QStringList();
    // The refresh finds the shortcut put into the Favorites folder after the start.
    QTest::newRow("F5") << QKeySequence(Qt::Key_F5) << entry << QStringList{"nodes +1"};
    QTest::newRow("Shift+F5") << QKeySequence(Qt::SHIFT | Qt::Key_F5) << entry << QStringList();
}

// Each key with the focus in the tree, and its effect; a dialog that opens is closed with Esc.
void TestTreeEvents::shortcutsMatchExactly()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, selected);
    QFETCH(QStringList, effects);

    SideBarFixture fx;
    // Added once the fixture stands, so the book does not hold it until a refresh. The count below
    // is taken without it, which makes F5 show as "nodes +1".
    fx.addFavorite(QStringLiteral("Qt.url"));
    QVERIFY(fx.activate());
    fx.select(selected);
    const int nodes = fx.bar->book().nodeCount();
    fx.dialogs.onNext([](QWidget* d) { press(d, Qt::Key_Escape); });

    QTest::keySequence(fx.tree, keys);
    QCOMPARE(observedEffects(fx, nodes), effects);
}

void TestTreeEvents::keysStayWithTheEditor_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("stillEditing");
    QTest::addColumn<QString>("editorText");

    // F2 opens the editor with the whole text selected, so one Del empties it. In the two rows
    // that end the edit, the text column is not looked at.
    QTest::newRow("Del deletes the selected text") << QKeySequence(Qt::Key_Delete) << true << "";
    QTest::newRow("Return ends the edit") << QKeySequence(Qt::Key_Return) << false << "";
    QTest::newRow("keypad Enter ends the edit") << QKeySequence(Qt::Key_Enter) << false << "";
    // Each of these is a command of the tree in shortcutsMatchExactly(). In the editor they must
    // leave both the text and the edit as they are.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_A),
          QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_F2),
          QKeySequence(Qt::Key_F4), QKeySequence(Qt::Key_F5)}) {
        QTest::addRow("%s", qPrintable(keys.toString())) << keys << true << "张三";
    }
}

// While an entry's text is being edited, the keys belong to the editor: no command runs and
// Enter does not open the entry.
void TestTreeEvents::keysStayWithTheEditor()
{
    QFETCH(QKeySequence, keys);
    QFETCH(bool, stillEditing);
    QFETCH(QString, editorText);

    SideBarFixture fx;
    // Gives F5 something to find: if the refresh ran in spite of the editor, the node count would
    // rise.
    fx.addFavorite(QStringLiteral("Qt.url"));
    QVERIFY(fx.activate());
    fx.select(QStringLiteral("张三"));
    QTest::keyClick(fx.tree, Qt::Key_F2);
    QLineEdit* editor = fx.editor();
    QVERIFY(editor);
    const int nodes = fx.bar->book().nodeCount();
    fx.dialogs.onNext([](QWidget* d) { press(d, Qt::Key_Escape); });

    QTest::keySequence(editor, keys);
    // Lets the event loop run, so that an editor that is closing is gone and any command the key
    // set off late has shown itself before the checks.
    QTest::qWait(20);

    QCOMPARE(fx.editor() != nullptr, stillEditing);
    // Once the edit has ended the pointer may refer to a deleted widget, so the text is read only
    // while the editor is still there.
    if (stillEditing)
        QCOMPARE(editor->text(), editorText);
    // The open editor is the one effect allowed. After Return the list must be empty, with no
    // "open" in it.
    QStringList expected;
    if (stillEditing)
        expected << "edit";
    QCOMPARE(observedEffects(fx, nodes), expected);
    // Text changed in the editor has not reached the book: after Del the tree still shows 张三, and
    // its address line is kept.
    QCOMPARE(fx.treeLines(), kTreeLines);
    QCOMPARE(fx.addressLines(), kAddressLines);
}

QTEST_MAIN(TestTreeEvents)
#include "tst_treeevents.moc"
