// Search as you type in the side bar's tree: keys typed in the tree open the filter field, the
// tree shows the matches, Down/Up/Enter work from the field, Esc brings the tree back as it was,
// and the commands act on the selected node while filtered.
#include "model/Node.h"
#include "platform/TextCodec.h"
#include "support/DataFileNames.h"
#include "support/Files.h"
#include "support/SideBarFixture.h"
#include "support/Typing.h"
#include "ui/TreeFilter.h"
#include "ui/TreeModel.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeView>
#include <QtTest>

using linkbar::Node;
using linkbar::platform::toAnsi;
using linkbar::ui::MessageBoxes;
using namespace testsupport;

namespace {

// Two entries that "bd" finds (百度, 北大), a mail entry, and a category long enough to scroll.
QByteArray treeFile()
{
    QString tree =
        QStringLiteral("常用网站\r\n\t百度\r\n\t新浪网\r\n\t北大\r\n邮件\r\n\t张三\r\n资料\r\n");
    for (int i = 1; i <= 60; ++i)
        tree += QStringLiteral("\t条目%1\r\n").arg(i);
    return toAnsi(tree);
}

QByteArray addressFile()
{
    QString lines =
        QStringLiteral("常用网站\r\nhttp://www.baidu.com/\r\nhttp://www.sina.com.cn\r\n"
                       "http://www.pku.edu.cn\r\n邮件\r\nmailto:zhangsan@example.com\r\n"
                       "资料\r\n");
    for (int i = 1; i <= 60; ++i)
        lines += QStringLiteral("http://example.org/%1\r\n").arg(i);
    return toAnsi(lines);
}

SideBarOptions options()
{
    return SideBarOptions().dataFiles(treeFile(), addressFile());
}

// Types as a user does: each key goes to the widget that has the focus. "<Down>" and the like
// are keys, anything else is text typed character by character.
void keys(const QString& script)
{
    static const QHash<QString, QKeyCombination> named = {
        {"Down", Qt::Key_Down},
        {"Up", Qt::Key_Up},
        {"Return", Qt::Key_Return},
        {"Esc", Qt::Key_Escape},
        {"Backspace", Qt::Key_Backspace},
        {"F2", Qt::Key_F2},
        {"Del", Qt::Key_Delete},
        {"Space", Qt::Key_Space},
        {"Alt+Backspace", Qt::ALT | Qt::Key_Backspace},
        {"Ctrl+Shift+Z", Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
        {"Ctrl+Y", Qt::CTRL | Qt::Key_Y}};
    qsizetype i = 0;
    while (i < script.size()) {
        if (script[i] == u'<') {
            const qsizetype end = script.indexOf(u'>', i);
            const QString name = script.mid(i + 1, end - i - 1);
            QVERIFY2(named.contains(name), qPrintable(name));
            const QKeyCombination key = named.value(name);
            QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
            // The in-place editor takes Enter on the next turn of the event loop.
            QCoreApplication::processEvents();
            i = end + 1;
        } else {
            typeText(QApplication::focusWidget(), QString(script[i]));
            ++i;
        }
    }
}

// The rows the tree shows, open branches included, one a line indented by tabs, joined by "|".
QString visibleRows(const QTreeView* tree)
{
    QStringList rows;
    for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i)) {
        int depth = 0;
        for (QModelIndex p = i.parent(); p.isValid(); p = p.parent())
            ++depth;
        rows += QString(depth, u'\t') + i.data().toString();
    }
    return rows.join(u'|');
}

// The files a save writes.
QByteArray savedFiles(SideBarFixture& fx)
{
    fx.boxes.answers << MessageBoxes::Answer::Yes;
    if (!fx.bar->FormCloseQuery())
        return "<not saved>";
    return readFile(fx.programFile(kTreeFile)) + "\n--\n" + readFile(fx.programFile(kAddressFile));
}

} // namespace

class TestTreeFilter : public QObject
{
    Q_OBJECT

private slots:
    void keyFlow_data();
    void keyFlow();
    void openedFromOutside_data();
    void openedFromOutside();
    void inputMethod();
    void categoriesStayOpen();
    void closingRestoresTheTree_data();
    void closingRestoresTheTree();
    void commandsWhileFiltered_data();
    void commandsWhileFiltered();
    void searchingChangesNoFile();
};

void TestTreeFilter::keyFlow_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("count"); // "" when the field is closed

    QTest::newRow("first match selected") << "bd<Return>"
                                          << "http://www.baidu.com/"
                                          << "百度"
                                          << "2 项";
    QTest::newRow("Down") << "bd<Down><Return>"
                          << "http://www.pku.edu.cn"
                          << "北大"
                          << "2 项";
    QTest::newRow("Down, Up") << "bd<Down><Up><Return>"
                              << "http://www.baidu.com/"
                              << "百度"
                              << "2 项";
    QTest::newRow("upper case, narrowing") << "B<Return>D<Down><Return>"
                                           << "http://www.baidu.com/ http://www.pku.edu.cn"
                                           << "北大"
                                           << "2 项";
    QTest::newRow("widening again") << "bdx<Backspace><Down><Return>"
                                    << "http://www.pku.edu.cn"
                                    << "北大"
                                    << "2 项";
    QTest::newRow("characters") << "新浪<Return>"
                                << "http://www.sina.com.cn"
                                << "新浪网"
                                << "1 项";
    QTest::newRow("mail address") << "zhangsan<Return>"
                                  << "mailto:zhangsan@example.com"
                                  << "张三"
                                  << "1 项";
    QTest::newRow("two words") << "bei<Space>da<Return>"
                               << "http://www.pku.edu.cn"
                               << "北大"
                               << "1 项";
    QTest::newRow("no match: Enter does nothing") << "xyzzy<Return>"
                                                  << ""
                                                  << ""
                                                  << "无匹配";
    QTest::newRow("category matches: Enter does nothing") << "youjian<Return>"
                                                          << ""
                                                          << "邮件"
                                                          << "2 项";
    QTest::newRow("Esc closes") << "bd<Esc>"
                                << ""
                                << "新浪网"
                                << "";
    QTest::newRow("emptied closes") << "bd<Backspace><Backspace>"
                                    << ""
                                    << "新浪网"
                                    << "";
    QTest::newRow("Enter after closing is the tree's") << "bd<Esc><Return>"
                                                       << "http://www.sina.com.cn"
                                                       << "新浪网"
                                                       << "";
}

void TestTreeFilter::keyFlow()
{
    QFETCH(QString, script);
    QFETCH(QString, opened);
    QFETCH(QString, selected);
    QFETCH(QString, count);

    SideBarFixture fx(options());
    fx.select(QStringLiteral("新浪网"));
    QVERIFY(fx.activate());
    keys(script);

    QStringList addresses;
    for (const QByteArray& a : fx.opener.opened)
        addresses += QString::fromLatin1(a);
    QCOMPARE(addresses.join(u' '), opened);
    QCOMPARE(fx.selected(), selected);
    linkbar::ui::TreeFilter* filter = fx.bar->treeFilter();
    QCOMPARE(filter->isOpen() ? filter->countLabel()->text() : QString(), count);
    QCOMPARE(filter->field()->isVisible(), !count.isEmpty());
}

// Text from an input method opens the field like a key.
// A search asked for from outside (a key of the desktop, the desktop's search): the field opens
// with the keyboard, holding the text asked for, or as it was with its text selected.
void TestTreeFilter::openedFromOutside_data()
{
    QTest::addColumn<QString>("before"); // typed first
    QTest::addColumn<QStringList>("opens");
    QTest::addColumn<QString>("after"); // typed into the opened field
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("selected");

    QTest::newRow("with a text") << "" << QStringList{"bd"} << "<Return>"
                                 << "http://www.baidu.com/"
                                 << "百度";
    QTest::newRow("without: an empty field") << "" << QStringList{""} << "bd<Down><Return>"
                                             << "http://www.pku.edu.cn"
                                             << "北大";
    QTest::newRow("a text replaces the typed one") << "xl" << QStringList{"bd"} << "<Return>"
                                                   << "http://www.baidu.com/"
                                                   << "百度";
    QTest::newRow("without: typing replaces the text")
        << "" << QStringList{"bd", ""} << "xl<Return>"
        << "http://www.sina.com.cn"
        << "新浪网";
}

void TestTreeFilter::openedFromOutside()
{
    QFETCH(QString, before);
    QFETCH(QStringList, opens);
    QFETCH(QString, after);
    QFETCH(QString, opened);
    QFETCH(QString, selected);

    SideBarFixture fx(options());
    QVERIFY(fx.activate());
    keys(before);
    linkbar::ui::TreeFilter* filter = fx.bar->treeFilter();
    for (const QString& text : opens)
        filter->open(text);
    QVERIFY(filter->isOpen());
    QCOMPARE(QApplication::focusWidget(), filter->field());
    keys(after);
    QCOMPARE(fx.opener.opened, QList<QByteArray>{opened.toLatin1()});
    QCOMPARE(fx.selected(), selected);
}

void TestTreeFilter::inputMethod()
{
    SideBarFixture fx(options());
    QVERIFY(fx.activate());
    QInputMethodEvent event;
    event.setCommitString(QStringLiteral("北"));
    QApplication::sendEvent(fx.tree, &event);
    linkbar::ui::TreeFilter* filter = fx.bar->treeFilter();
    QVERIFY(filter->isOpen());
    QCOMPARE(filter->field()->text(), QStringLiteral("北"));
    QCOMPARE(visibleRows(fx.tree), QStringLiteral("常用网站|\t北大"));
    QCOMPARE(fx.selected(), QStringLiteral("北大"));
}

// Moving from a category to a row outside it leaves the category open while filtered.
void TestTreeFilter::categoriesStayOpen()
{
    SideBarFixture fx(options());
    QVERIFY(fx.activate());
    keys(QStringLiteral("l<Down>"));
    QCOMPARE(fx.selected(), QStringLiteral("邮件"));
    keys(QStringLiteral("<Up>"));
    QCOMPARE(fx.selected(), QStringLiteral("新浪网"));
    QVERIFY(fx.tree->isExpanded(fx.index(QStringLiteral("邮件"))));
    QVERIFY(fx.tree->isExpanded(fx.index(QStringLiteral("资料"))));
}

void TestTreeFilter::closingRestoresTheTree_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("Esc") << "bd<Down><Esc>";
    QTest::newRow("field emptied") << "tiao<Backspace><Backspace><Backspace><Backspace>";
    QTest::newRow("Esc in the tree") << "bd<Down><F2><Esc><Esc>";
}

// The same categories open, the same node selected and the same scroll position as before.
void TestTreeFilter::closingRestoresTheTree()
{
    QFETCH(QString, script);
    SideBarFixture fx(options());
    fx.tree->expand(fx.index(QStringLiteral("资料")));
    fx.tree->expand(fx.index(QStringLiteral("邮件")));
    fx.select(QStringLiteral("条目30"));
    QVERIFY(fx.activate());
    fx.tree->scrollTo(fx.index(QStringLiteral("条目30")), QAbstractItemView::PositionAtTop);
    const int top = fx.tree->verticalScrollBar()->value();
    QVERIFY(top > 0);
    const QString rows = visibleRows(fx.tree);

    keys(script);
    QVERIFY(!fx.bar->treeFilter()->isOpen());
    QCOMPARE(visibleRows(fx.tree), rows);
    QCOMPARE(fx.selected(), QStringLiteral("条目30"));
    QCOMPARE(fx.tree->verticalScrollBar()->value(), top);
    QVERIFY(fx.tree->hasFocus());
}

void TestTreeFilter::commandsWhileFiltered_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("rowsWhileFiltered");
    QTest::addColumn<QStringList>("treeAfter"); // the first lines of the tree file

    QTest::newRow("Del deletes the selected match")
        << "bd<Down><Del>"
        << "常用网站|\t百度" << QStringList{"IE收藏夹", "常用网站", "\t百度", "\t新浪网", "邮件"};
    QTest::newRow("F2 renames the selected match, which stays in sight")
        << "bd<Down><F2>北京大学<Return>"
        << "常用网站|\t百度|\t北京大学"
        << QStringList{"IE收藏夹", "常用网站", "\t百度", "\t新浪网", "\t北京大学", "邮件"};
    const QStringList restored{"IE收藏夹", "常用网站", "\t百度", "\t新浪网", "\t北大", "邮件"};
    QTest::newRow("Alt+Backspace undoes a delete, the node back in sight")
        << "bd<Down><Del><Alt+Backspace>"
        << "常用网站|\t百度|\t北大" << restored;
    QTest::newRow("Ctrl+Shift+Z undoes a delete") << "bd<Down><Del><Ctrl+Shift+Z>"
                                                  << "常用网站|\t百度|\t北大" << restored;
    QTest::newRow("Ctrl+Y redoes it")
        << "bd<Down><Del><Alt+Backspace><Ctrl+Y>"
        << "常用网站|\t百度" << QStringList{"IE收藏夹", "常用网站", "\t百度", "\t新浪网", "邮件"};
}

// A command acts on the node selected in the filtered tree; the saved files show it.
void TestTreeFilter::commandsWhileFiltered()
{
    QFETCH(QString, script);
    QFETCH(QString, rowsWhileFiltered);
    QFETCH(QStringList, treeAfter);

    SideBarFixture fx(options());
    fx.select(QStringLiteral("张三"));
    QVERIFY(fx.activate());
    keys(script);
    QVERIFY(fx.bar->treeFilter()->isOpen());
    QCOMPARE(visibleRows(fx.tree), rowsWhileFiltered);
    keys(QStringLiteral("<Esc>"));
    QVERIFY(!fx.bar->treeFilter()->isOpen());

    const QList<QByteArray> saved = savedFiles(fx).split('\n');
    QStringList tree;
    for (const QByteArray& line : saved.mid(0, int(treeAfter.size())))
        tree += linkbar::platform::fromAnsi(line.chopped(1));
    QCOMPARE(tree, treeAfter);
}

// Searching, moving through the matches and closing the field leave the saved files exactly as
// they are without any of it.
void TestTreeFilter::searchingChangesNoFile()
{
    QByteArray plain;
    {
        SideBarFixture fx(options());
        QVERIFY(fx.activate());
        plain = savedFiles(fx);
    }
    SideBarFixture fx(options());
    QVERIFY(fx.activate());
    keys(QStringLiteral("bd<Down><Up>x<Backspace><Esc>youjian<Esc>"));
    QCOMPARE(savedFiles(fx), plain);
}

QTEST_MAIN(TestTreeFilter)
#include "tst_treefilter.moc"
