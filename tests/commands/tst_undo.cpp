// Undo and Redo of every kind of change to the book, driven as a user drives the side bar: the
// commands, their dialogs, drops and imports, then the undo and redo keys. After each step the
// tree and the address lines are compared with what they were, and every line checked to belong
// to its node; undoing everything and saving writes the files as they were loaded.
#include "model/Node.h"
#include "platform/TextCodec.h"
#include "support/DataFileNames.h"
#include "support/Files.h"
#include "support/SideBarFixture.h"
#include "support/Typing.h"
#include "ui/TreeModel.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <memory>

using linkbar::Node;
using linkbar::platform::fromAnsi;
using linkbar::platform::toAnsi;
using linkbar::ui::MessageBoxes;
using namespace testsupport;

namespace {

// The Favorites category first (the Favorites folder is empty, so every refresh builds it again
// as it is), categories with entries that hold entries, and an empty one.
const QByteArray kTree =
    toAnsi(QStringLiteral("IE收藏夹\r\n网站\r\n\t新浪\r\n\t\t新闻\r\n\t百度\r\n"
                          "\t搜狐\r\n\t\t搜狗\r\n邮件\r\n\t张三\r\n空\r\n"));
const QByteArray kAddresses =
    toAnsi(QStringLiteral("IE收藏夹\r\n网站\r\nhttp://sina\r\nhttp://news\r\nhttp://baidu\r\n"
                          "http://sohu\r\nhttp://sogou\r\n邮件\r\nmailto:zs\r\n空\r\n"));

const char kBookmarkFile[] = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                             "    <DT><H3>书签栏</H3>\n    <DL><p>\n"
                             "        <DT><A HREF=\"https://www.qq.com/\">腾讯</A>\n"
                             "    </DL><p>\n"
                             "    <DT><A HREF=\"mailto:ls@example.com\">李四</A>\n"
                             "</DL><p>\n";
// A browser's export with other links: an import leaves out links the book has.
const char kOtherBookmarkFile[] = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                                  "    <DT><A HREF=\"mailto:ww@example.com\">王五</A>\n"
                                  "</DL><p>\n";

// Each entry's address, the fixture's and those the changes bring.
const QHash<QString, QString> kAddressOf{{"新浪", "http://sina"},
                                         {"新闻", "http://news"},
                                         {"百度", "http://baidu"},
                                         {"搜狐", "http://sohu"},
                                         {"搜狗", "http://sogou"},
                                         {"张三", "mailto:zs"},
                                         {"网易", "http://163"},
                                         {"链接", "http://link"},
                                         {"腾讯", "https://www.qq.com/"},
                                         {"李四", "mailto:ls@example.com"},
                                         {"王五", "mailto:ww@example.com"},
                                         {"改名", "http://baidu"}};

// The book as one text: the tree lines, then the address lines.
QString dump(const SideBarFixture& fx)
{
    return fx.treeLines().join(QLatin1Char('|')) + QStringLiteral(" / ") +
           fx.addressLines().join(QLatin1Char('|'));
}

// Every node's line is its own: a category's its name, an entry's its address (or the one the
// Modify command gave it). The Favorites folder's files are left out.
QString misaligned(const SideBarFixture& fx)
{
    const linkbar::AddressBook& book = fx.bar->book();
    if (book.lines().size() != size_t(book.nodeCount()))
        return QStringLiteral("%1 lines for %2 nodes")
            .arg(book.lines().size())
            .arg(book.nodeCount());
    QString fault;
    book.forEachPreOrder([&](const Node* n, int) {
        if (!n->isCategory() && n->parent()->text() == toAnsi(QStringLiteral("IE收藏夹")))
            return;
        const QString text = fromAnsi(n->text());
        const QString has = fromAnsi(book.GetAddress(n).address);
        const QString own = n->isCategory() ? text : kAddressOf.value(text);
        if (fault.isEmpty() && has != own && has != QLatin1String("http://changed"))
            fault = QStringLiteral("%1 has the line \"%2\", not \"%3\"").arg(text, has, own);
    });
    return fault;
}

QPoint rowPoint(SideBarFixture& fx, const QString& text, bool upperEdge)
{
    const QModelIndex index = fx.index(text);
    fx.tree->scrollTo(index);
    const QRect row = fx.tree->visualRect(index);
    return QPoint(row.left() + 2, upperEdge ? row.top() : row.center().y());
}

// Drags the node onto the row of `target` (its upper edge, or its middle) and drops it there.
bool dragNode(SideBarFixture& fx, const QString& node, const QString& target, bool upperEdge)
{
    fx.tree->expandAll();
    std::unique_ptr<QMimeData> data(fx.bar->treeModel()->nodeDragData(fx.node(node)));
    return fx.bar->TreeView1DragDrop(data.get(), rowPoint(fx, target, upperEdge));
}

// Makes one change as the user makes it; false when it did not go through.
bool change(SideBarFixture& fx, const QString& what, const QString& folder)
{
    if (what == "add entry") {
        fx.select(QStringLiteral("邮件"));
        fx.dialogs.onNext([](QWidget* d) {
            typeInto(d, QStringLiteral("网易"));
            press(d, Qt::Key_Tab);
            typeInto(d, QStringLiteral("http://163"));
            press(d, Qt::Key_Return);
        });
        fx.bar->ToolButton1->click();
    } else if (what == "add category") {
        fx.bar->ToolButton2->click();
    } else if (what == "delete entry") {
        fx.select(QStringLiteral("张三"));
        fx.bar->ToolButton3->click();
    } else if (what == "delete entry holding entries") {
        fx.select(QStringLiteral("搜狐"));
        fx.bar->ToolButton3->click();
    } else if (what == "delete category with its entries") {
        fx.select(QStringLiteral("网站"));
        fx.boxes.answers << MessageBoxes::Answer::Yes;
        fx.bar->ToolButton3->click();
    } else if (what == "rename category" || what == "rename entry") {
        // The keys go to the tree; a dialog before may have left the focus elsewhere.
        if (!fx.activate())
            return false;
        fx.select(what == "rename entry" ? QStringLiteral("百度") : QStringLiteral("邮件"));
        QTest::keyClick(fx.tree, Qt::Key_F2);
        if (!fx.editor())
            return false;
        typeText(fx.editor(), QStringLiteral("改名"));
        QTest::keyClick(fx.editor(), Qt::Key_Return);
        if (!QTest::qWaitFor([&] { return fx.editor() == nullptr; }))
            return false;
    } else if (what == "modify address") {
        fx.select(QStringLiteral("新闻"));
        fx.dialogs.onNext([](QWidget* d) {
            typeInto(d, QStringLiteral("http://changed"));
            press(d, Qt::Key_Return);
        });
        fx.bar->N5->trigger();
    } else if (what == "move entry by drag") {
        return dragNode(fx, QStringLiteral("搜狐"), QStringLiteral("邮件"), false);
    } else if (what == "move category by drag") {
        return dragNode(fx, QStringLiteral("空"), QStringLiteral("网站"), true);
    } else if (what == "drop link") {
        QMimeData data;
        data.setUrls({QUrl(QStringLiteral("http://link"))});
        data.setHtml(QStringLiteral("<a href=\"http://link\">链接</a>"));
        return fx.bar->TreeView1DragDrop(&data, rowPoint(fx, QStringLiteral("空"), false));
    } else if (what == "drop bookmark file") {
        const QString path = QDir(folder).filePath(QStringLiteral("bookmarks.html"));
        writeFile(path, kBookmarkFile);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        fx.boxes.answers << MessageBoxes::Answer::Yes;
        return fx.bar->TreeView1DragDrop(&data, rowPoint(fx, QStringLiteral("空"), false));
    } else if (what == "import by request") {
        const QString path = QDir(folder).filePath(QStringLiteral("书签.html"));
        writeFile(path, kOtherBookmarkFile);
        // The file is read in the background; the answer comes once it is in the book.
        QByteArray answer;
        fx.bar->importForRequest(path, [&answer](const QByteArray& line) { answer = line; });
        return QTest::qWaitFor([&answer] { return !answer.isEmpty(); }, 10000) &&
               answer.startsWith("imported");
    } else {
        return false;
    }
    return true;
}

void pressKeys(SideBarFixture& fx, const QKeySequence& keys)
{
    QTest::keySequence(fx.tree, keys);
}

const QKeySequence kAltBackspace(Qt::ALT | Qt::Key_Backspace);
const QKeySequence kCtrlShiftZ(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
const QKeySequence kCtrlY(Qt::CTRL | Qt::Key_Y);

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    void undoAndRedo_data();
    void undoAndRedo();
    void undoEverythingWritesTheFilesAsLoaded();
    void favoritesRefresh_data();
    void favoritesRefresh();
    void newChangeEndsRedo();
};

void TestUndo::undoAndRedo_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("step");           // as the menu names it
    QTest::addColumn<QString>("selectedUndone"); // after Undo
    QTest::addColumn<QString>("selectedRedone"); // after Redo

    // clang-format off
    //                                          change                               step            undone     redone
    QTest::newRow("add entry")                  << "add entry"                        << "添加网址邮件" << "邮件"    << "网易";
    QTest::newRow("add category")               << "add category"                     << "添加分类"     << "空"      << "新建分类";
    QTest::newRow("delete entry")               << "delete entry"                     << "删除"         << "张三"    << "邮件";
    QTest::newRow("delete entry holding entries") << "delete entry holding entries"   << "删除"         << "搜狐"    << "网站";
    QTest::newRow("delete category with its entries") << "delete category with its entries" << "删除"   << "网站"    << "邮件";
    QTest::newRow("rename category")            << "rename category"                  << "重命名"       << "邮件"    << "改名";
    QTest::newRow("rename entry")               << "rename entry"                     << "重命名"       << "百度"    << "改名";
    QTest::newRow("modify address")             << "modify address"                   << "修改"         << "新闻"    << "新闻";
    QTest::newRow("move entry by drag")         << "move entry by drag"               << "移动"         << "搜狐"    << "搜狐";
    QTest::newRow("move category by drag")      << "move category by drag"            << "移动"         << "空"      << "空";
    QTest::newRow("drop link")                  << "drop link"                        << "拖入网址"     << "空"      << "链接";
    QTest::newRow("drop bookmark file: one step") << "drop bookmark file"             << "导入书签"     << "空"      << "bookmarks";
    QTest::newRow("import by request: one step") << "import by request"              << "导入书签"     << "空"      << "书签";
    // clang-format on
}

// One change, undone, redone and undone again with each of the keys: the book is each time
// exactly as it was before or after the change, its lines in step, the node the step touched
// selected; then the save writes the files as they were loaded.
void TestUndo::undoAndRedo()
{
    QFETCH(QString, what);
    QFETCH(QString, step);
    QFETCH(QString, selectedUndone);
    QFETCH(QString, selectedRedone);

    SideBarFixture fx(SideBarOptions().dataFiles(kTree, kAddresses));
    QTemporaryDir files;
    QVERIFY(fx.activate());
    const QString before = dump(fx);
    QCOMPARE(fx.bar->N14->text(), QStringLiteral("撤销"));
    QVERIFY(!fx.bar->N14->isEnabled());

    QVERIFY(change(fx, what, files.path()));
    const QString after = dump(fx);
    QVERIFY(after != before);
    QCOMPARE(misaligned(fx), QString());
    QCOMPARE(fx.bar->N14->text(), QStringLiteral("撤销 ") + step);
    QVERIFY(fx.bar->N14->isEnabled());
    QCOMPARE(fx.bar->N15->text(), QStringLiteral("重做"));
    QVERIFY(!fx.bar->N15->isEnabled());

    QVERIFY(fx.activate());
    pressKeys(fx, kAltBackspace);
    QCOMPARE(dump(fx), before);
    QCOMPARE(misaligned(fx), QString());
    QCOMPARE(fx.selected(), selectedUndone);
    QCOMPARE(fx.bar->N14->text(), QStringLiteral("撤销"));
    QVERIFY(!fx.bar->N14->isEnabled());
    QCOMPARE(fx.bar->N15->text(), QStringLiteral("重做 ") + step);
    QVERIFY(fx.bar->N15->isEnabled());

    pressKeys(fx, kCtrlY);
    QCOMPARE(dump(fx), after);
    QCOMPARE(misaligned(fx), QString());
    QCOMPARE(fx.selected(), selectedRedone);

    pressKeys(fx, kCtrlShiftZ);
    QCOMPARE(dump(fx), before);
    QCOMPARE(misaligned(fx), QString());

    fx.boxes.answers << MessageBoxes::Answer::Yes;
    QVERIFY(fx.bar->FormCloseQuery());
    QCOMPARE(readFile(fx.programFile(kTreeFile)), kTree);
    QCOMPARE(readFile(fx.programFile(kAddressFile)), kAddresses);
}

// Every kind of change one after another, each on what the ones before left; undone back to the
// start, redone to the end and undone again, the book passes through the same states.
void TestUndo::undoEverythingWritesTheFilesAsLoaded()
{
    SideBarFixture fx(SideBarOptions().dataFiles(kTree, kAddresses));
    QTemporaryDir files;
    QVERIFY(fx.activate());
    QStringList states{dump(fx)};
    for (const char* what :
         {"add entry", "rename entry", "move entry by drag", "modify address", "drop link",
          "add category", "rename category", "move category by drag", "drop bookmark file",
          "delete entry holding entries", "import by request", "delete entry",
          "delete category with its entries"}) {
        QVERIFY2(change(fx, QLatin1String(what), files.path()), what);
        QVERIFY2(misaligned(fx).isEmpty(), qPrintable(what + (": " + misaligned(fx))));
        QVERIFY2(dump(fx) != states.last(), what);
        states << dump(fx);
    }
    const int steps = int(states.size()) - 1;
    for (int i = steps; i > 0; --i) {
        fx.bar->N14->trigger();
        QCOMPARE(dump(fx), states[i - 1]);
        QCOMPARE(misaligned(fx), QString());
    }
    QVERIFY(!fx.bar->N14->isEnabled());
    for (int i = 1; i <= steps; ++i) {
        fx.bar->N15->trigger();
        QCOMPARE(dump(fx), states[i]);
    }
    QVERIFY(!fx.bar->N15->isEnabled());
    for (int i = steps; i > 0; --i)
        fx.bar->N14->trigger();
    QCOMPARE(dump(fx), states[0]);

    fx.boxes.answers << MessageBoxes::Answer::Yes;
    QVERIFY(fx.bar->FormCloseQuery());
    QCOMPARE(readFile(fx.programFile(kTreeFile)), kTree);
    QCOMPARE(readFile(fx.programFile(kAddressFile)), kAddresses);
}

void TestUndo::favoritesRefresh_data()
{
    QTest::addColumn<QStringList>("changes");  // before the refresh, in order
    QTest::addColumn<QStringList>("undoable"); // the steps left after it, last first

    // clang-format off
    QTest::newRow("changes outside IE收藏夹 stay")
        << QStringList{"rename entry", "add category"} << QStringList{"添加分类", "重命名"};
    QTest::newRow("a change inside IE收藏夹 goes, the others stay")
        << QStringList{"rename entry", "delete favorite", "add category"}
        << QStringList{"添加分类", "重命名"};
    QTest::newRow("a category moved above IE收藏夹: every step goes")
        << QStringList{"rename entry", "move category above IE收藏夹"} << QStringList{};
    QTest::newRow("IE收藏夹 deleted: every step goes")
        << QStringList{"rename entry", "delete IE收藏夹"} << QStringList{};
    // clang-format on
}

// The refresh builds IE收藏夹 again from its folder; it is no step of the user's. A step inside
// the old category would act on the new one's contents, and one that moved categories across its
// row would find the rows changed: those go, every other step stays and still undoes.
void TestUndo::favoritesRefresh()
{
    QFETCH(QStringList, changes);
    QFETCH(QStringList, undoable);

    SideBarFixture fx(SideBarOptions().dataFiles(kTree, kAddresses).favorite("收藏.url"));
    QTemporaryDir files;
    QVERIFY(fx.activate());
    const QString before = dump(fx);
    for (const QString& what : changes) {
        if (what == "delete favorite") {
            fx.select(QStringLiteral("收藏"));
            fx.bar->ToolButton3->click();
        } else if (what == "delete IE收藏夹") {
            fx.select(QStringLiteral("IE收藏夹"));
            fx.boxes.answers << MessageBoxes::Answer::Yes;
            fx.bar->ToolButton3->click();
        } else if (what == "move category above IE收藏夹") {
            QVERIFY(dragNode(fx, QStringLiteral("空"), QStringLiteral("IE收藏夹"), true));
            QCOMPARE(fx.bar->book().category(0)->text(), toAnsi(QStringLiteral("空")));
        } else {
            QVERIFY(change(fx, what, files.path()));
        }
    }
    fx.bar->N12->trigger();

    QStringList left;
    while (fx.bar->N14->isEnabled()) {
        left << fx.bar->N14->text().mid(3);
        fx.bar->N14->trigger();
        QCOMPARE(misaligned(fx), QString());
    }
    QCOMPARE(left, undoable);
    // Undoing what stayed gives back the book as it was, IE收藏夹 as the refresh built it.
    if (!undoable.isEmpty())
        QCOMPARE(dump(fx), before);
}

// A change after an undo takes the place of what was undone: there is nothing left to redo.
void TestUndo::newChangeEndsRedo()
{
    SideBarFixture fx(SideBarOptions().dataFiles(kTree, kAddresses));
    QTemporaryDir files;
    QVERIFY(change(fx, QStringLiteral("add category"), files.path()));
    fx.bar->N14->trigger();
    QVERIFY(fx.bar->N15->isEnabled());
    QVERIFY(change(fx, QStringLiteral("delete entry"), files.path()));
    QVERIFY(!fx.bar->N15->isEnabled());
    QCOMPARE(fx.bar->N15->text(), QStringLiteral("重做"));
    QCOMPARE(fx.bar->N14->text(), QStringLiteral("撤销 删除"));
}

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
