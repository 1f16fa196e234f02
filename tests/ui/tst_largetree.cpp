// The side bar's tree over a book of 100,000 nodes, off screen: the keys that move through it,
// the scroll bar, the search as you type and the commands on a row far down behave as on a small
// book, with and without a search open.
#include "support/LargeBook.h"
#include "support/SideBarFixture.h"
#include "support/Typing.h"
#include "ui/TreeFilter.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeView>
#include <QtTest>

using linkbar::ui::MessageBoxes;
using namespace testsupport;

namespace {

const LargeBook& book()
{
    static const LargeBook large(1000, 99);
    return large;
}

// Types as a user does: each key goes to the widget that has the focus. "<End>" and the like are
// keys, "<Tree>" gives the tree the keyboard, anything else is text typed character by character.
void keys(QTreeView* tree, const QString& script)
{
    static const QHash<QString, Qt::Key> named = {
        {"Home", Qt::Key_Home},     {"End", Qt::Key_End},      {"PageDown", Qt::Key_PageDown},
        {"PageUp", Qt::Key_PageUp}, {"Down", Qt::Key_Down},    {"Del", Qt::Key_Delete},
        {"F2", Qt::Key_F2},         {"Return", Qt::Key_Return}};
    qsizetype i = 0;
    while (i < script.size()) {
        if (script[i] == u'<') {
            const qsizetype end = script.indexOf(u'>', i);
            const QString name = script.mid(i + 1, end - i - 1);
            if (name == QStringLiteral("Tree")) {
                tree->setFocus();
            } else {
                QVERIFY2(named.contains(name), qPrintable(name));
                QTest::keyClick(QApplication::focusWidget(), named.value(name));
            }
            // The in-place editor takes Enter on the next turn of the event loop.
            QCoreApplication::processEvents();
            i = end + 1;
        } else {
            typeText(QApplication::focusWidget(), QString(script[i]));
            ++i;
        }
    }
}

// The rows the tree shows under `parent`, open branches included.
int shownRows(const QTreeView* tree, const QModelIndex& parent = {})
{
    const int count = tree->model()->rowCount(parent);
    int rows = count;
    for (int row = 0; row < count; ++row) {
        const QModelIndex child = tree->model()->index(row, 0, parent);
        if (tree->isExpanded(child))
            rows += shownRows(tree, child);
    }
    return rows;
}

} // namespace

class TestLargeTree : public QObject
{
    Q_OBJECT

private slots:
    void navigation_data();
    void navigation();
};

void TestLargeTree::navigation_data()
{
    QTest::addColumn<QString>("script");
    // The selected node's text; "@page": the row one page below the top row.
    QTest::addColumn<QString>("selected");
    // The last line of the tree file afterwards; "" for the book unchanged.
    QTest::addColumn<QString>("lastLine");

    QTest::newRow("End") << "<End>"
                         << "类别1000"
                         << "";
    QTest::newRow("Home") << "<End><Home>"
                          << "IE收藏夹"
                          << "";
    QTest::newRow("PageDown") << "<Home><PageDown>"
                              << "@page"
                              << "";
    QTest::newRow("PageDown, PageUp") << "<Home><PageDown><PageUp>"
                                      << "IE收藏夹"
                                      << "";
    QTest::newRow("search for a far row") << "网站999-99"
                                          << "网站999-99"
                                          << "";
    QTest::newRow("Del on the last category") << "<End><Del>"
                                              << "类别999"
                                              << "\t网站999-99";
    QTest::newRow("search, End") << "example<Tree><End>"
                                 << "网站1000-99"
                                 << "";
    QTest::newRow("search, Home") << "example<Tree><End><Home>"
                                  << "类别1"
                                  << "";
    QTest::newRow("search, PageDown") << "example<Tree><Home><PageDown>"
                                      << "@page"
                                      << "";
    QTest::newRow("search, Down from the field") << "example<Down><Down>"
                                                 << "网站1-3"
                                                 << "";
    QTest::newRow("search, Del on the last row") << "example<Tree><End><Del>"
                                                 << "网站1000-98"
                                                 << "\t网站1000-98";
    QTest::newRow("search, F2 on the last row") << "example<Tree><End><F2>改名<Return>"
                                                << "改名"
                                                << "\t改名";
}

// After the keys: the selected node is the one expected and in sight, and the scroll bar spans
// every shown row.
void TestLargeTree::navigation()
{
    QFETCH(QString, script);
    QFETCH(QString, selected);
    QFETCH(QString, lastLine);

    SideBarFixture fx(SideBarOptions().dataFiles(book().treeFile, book().addressFile));
    QVERIFY(fx.activate());
    fx.boxes.answers << MessageBoxes::Answer::Yes;
    keys(fx.tree, script);
    // The scroll bars follow on the next turn of the event loop.
    QCoreApplication::processEvents();

    QTreeView* tree = fx.tree;
    const QModelIndex top = tree->model()->index(0, 0);
    const int rowHeight = tree->visualRect(top).height();
    QVERIFY(rowHeight > 0);
    if (selected == QStringLiteral("@page")) {
        // A page down from the top row lands on the row just below the rows in sight.
        QModelIndex row = top;
        for (int i = 0; i < tree->viewport()->height() / rowHeight; ++i)
            row = tree->indexBelow(row);
        selected = row.data().toString();
    }
    QCOMPARE(fx.selected(), selected);
    // In sight (a scroll bar that comes with the change may cover part of it).
    QVERIFY(tree->viewport()->rect().intersects(tree->visualRect(tree->currentIndex())));

    const QScrollBar* bar = tree->verticalScrollBar();
    const int rows = shownRows(tree);
    QVERIFY(rows > 0);
    const int extent =
        tree->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? rows : rows * rowHeight;
    QCOMPARE(bar->maximum(), std::max(0, extent - bar->pageStep()));

    if (!lastLine.isEmpty())
        QCOMPARE(fx.treeLines().constLast(), lastLine);
    for (const QString& box : fx.boxes.shown)
        QVERIFY2(!box.startsWith(QStringLiteral("error:")), qPrintable(box));
}

QTEST_MAIN(TestLargeTree)
#include "tst_largetree.moc"
