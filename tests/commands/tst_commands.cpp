// The tool bar and pop-up menu commands, driven as a user drives them: the dialogs get their
// keys once they are on the screen, the questions are answered from a script.
#include "model/Node.h"
#include "platform/TextCodec.h"
#include "support/SideBarFixture.h"
#include "support/SmallBook.h"
#include "support/Typing.h"
#include "ui/TreeModel.h"
#include "ui/add.h"
#include "ui/changeurl.h"
#include "ui/setup.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using linkbar::Node;
using linkbar::platform::fromAnsi;
using linkbar::platform::toAnsi;
using linkbar::ui::MessageBoxes;
using namespace testsupport;

Q_DECLARE_METATYPE(MessageBoxes::Answer)

namespace {

const QString kDeleteSites = QStringLiteral("question: 你真的要删除-- 常用网站 --这个分类吗?");

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void addEntry_data();
    void addEntry();
    void addEntryFailureIsReported();
    void addCategoryTwice();
    void deleteNode_data();
    void deleteNode();
    void rename_data();
    void rename();
    void renameFailureIsReported();
    void renameRefused_data();
    void renameRefused();
    void entryRenamedToFavoritesNameIsLocked();
    void modify_data();
    void modify();
    void entryWithoutAddressIsLeftAlone();
    void nodeGoneWhileTheDialogIsOpen_data();
    void nodeGoneWhileTheDialogIsOpen();
    void open_data();
    void open();
    void refreshRebuildsAndCollapses();
    void helpAndAbout();
    void exit_data();
    void exit();
};

void TestCommands::addEntry_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address"); // typed over the prefix; "" keeps the prefix
    QTest::addColumn<int>("finish");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("selectedAfter");

    const QStringList addedTree{"IE收藏夹", "常用网站", "\t新浪网", "\t百度", "邮件", "\t张三"};
    const QStringList addedLines{"IE收藏夹",
                                 "常用网站",
                                 "http://www.sina.com.cn",
                                 "http://www.baidu.com",
                                 "邮件",
                                 "mailto:zhangsan@example.com"};
    const QStringList prefixTree{"IE收藏夹", "常用网站", "\t新浪网", "邮件", "\t张三", "\t李四"};
    const QStringList prefixLines = QStringList(kAddressLines) << "http://";

    // clang-format off
    //             selected      name          address                   finish                 dialog    tree          lines            selected after
    QTest::newRow("category selected")
                << "常用网站" << "百度"     << "http://www.baidu.com" << int(Qt::Key_Return) << true   << addedTree  << addedLines    << "百度";
    QTest::newRow("entry selected: added to its category")
                << "新浪网"   << "百度"     << "http://www.baidu.com" << int(Qt::Key_Return) << true   << addedTree  << addedLines    << "百度";
    QTest::newRow("leading spaces and tabs are dropped")
                << "常用网站" << " \t 百度" << "http://www.baidu.com" << int(Qt::Key_Return) << true   << addedTree  << addedLines    << "百度";
    QTest::newRow("the prefix alone is an address")
                << "邮件"     << "李四"     << ""                     << int(Qt::Key_Return) << true   << prefixTree << prefixLines   << "李四";
    QTest::newRow("Esc adds nothing")
                << "常用网站" << "百度"     << "http://www.baidu.com" << int(Qt::Key_Escape) << true   << kTreeLines << kAddressLines << "常用网站";
    QTest::newRow("an empty name adds nothing")
                << "常用网站" << ""         << "http://www.baidu.com" << int(Qt::Key_Return) << true   << kTreeLines << kAddressLines << "常用网站";
    QTest::newRow("nothing selected: no dialog")
                << ""         << "百度"     << ""                     << int(Qt::Key_Return) << false  << kTreeLines << kAddressLines << "";
    // clang-format on
}

void TestCommands::addEntry()
{
    QFETCH(QString, selected);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(int, finish);
    QFETCH(bool, dialog);
    QFETCH(QStringList, tree);
    QFETCH(QStringList, lines);
    QFETCH(QString, selectedAfter);

    SideBarFixture fx;
    QVERIFY(fx.activate());
    fx.select(selected);
    fx.dialogs.onNext([&](QWidget* d) {
        typeInto(d, name);
        if (!address.isEmpty()) {
            press(d, Qt::Key_Tab); // selects the prefix, so typing replaces it
            typeInto(d, address);
        }
        press(d, Qt::Key(finish));
    });
    fx.bar->ToolButton1->click();

    QCOMPARE(fx.dialogs.driven, dialog ? QStringList{"Form2"} : QStringList());
    QCOMPARE(fx.treeLines(), tree);
    QCOMPARE(fx.addressLines(), lines);
    QCOMPARE(fx.selected(), selectedAfter);
    QCOMPARE(fx.boxes.shown, QStringList());
    if (dialog) // the category stays open, showing the entries
        QVERIFY(fx.tree->isExpanded(fx.index(selected == "新浪网" ? "常用网站" : selected)));
}

// With an address list too short for the new entry's line, the entry stays in the tree,
// selected, and the user is told to pick a category.
void TestCommands::addEntryFailureIsReported()
{
    SideBarFixture fx(
        SideBarOptions().dataFiles(toAnsi(QStringLiteral("甲\r\n乙\r\n")), QByteArray()));
    QCOMPARE(fx.boxes.shown, QStringList());
    QCOMPARE(fx.addressLines(), QStringList{"IE收藏夹"});
    fx.select(QStringLiteral("甲"));
    fx.dialogs.onNext([](QWidget* d) {
        typeInto(d, QStringLiteral("x"));
        press(d, Qt::Key_Return);
    });
    fx.bar->ToolButton1->click();

    QCOMPARE(fx.boxes.shown, QStringList{"notice: 请\"新建分类\"或先选中\"分类\"!"});
    QCOMPARE(fx.treeLines(), QStringList({"IE收藏夹", "甲", "\tx", "乙"}));
    QCOMPARE(fx.addressLines(), QStringList{"IE收藏夹"});
    QCOMPARE(fx.selected(), QStringLiteral("x"));
    const Node* x = fx.node(QStringLiteral("x"));
    QCOMPARE(x->imageIndex(), 1);
    QCOMPARE(x->selectedImageIndex(), 2);
}

void TestCommands::addCategoryTwice()
{
    SideBarFixture fx;
    fx.select(QStringLiteral("新浪网"));
    fx.bar->ToolButton2->click();
    fx.bar->ToolButton2->click();

    QCOMPARE(fx.treeLines(), QStringList(kTreeLines) << "新建分类"
                                                     << "新建分类");
    QCOMPARE(fx.addressLines(), QStringList(kAddressLines) << "新建分类"
                                                           << "新建分类");
    linkbar::AddressBook& book = fx.bar->book();
    QCOMPARE(fx.bar->selectedNode(), book.category(book.categoryCount() - 1));
}

void TestCommands::deleteNode_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<MessageBoxes::Answer>("answer");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("selectedAfter");

    QTest::newRow("category, Yes: it goes with its entries and lines")
        << "常用网站" << MessageBoxes::Answer::Yes << QStringList{kDeleteSites}
        << QStringList{"IE收藏夹", "邮件", "\t张三"}
        << QStringList{"IE收藏夹", "邮件", "mailto:zhangsan@example.com"} << "邮件";
    QTest::newRow("category, No: nothing changes")
        << "常用网站" << MessageBoxes::Answer::No << QStringList{kDeleteSites} << kTreeLines
        << kAddressLines << "常用网站";
    QTest::newRow("entry: goes at once")
        << "新浪网" << MessageBoxes::Answer::No << QStringList()
        << QStringList{"IE收藏夹", "常用网站", "邮件", "\t张三"}
        << QStringList{"IE收藏夹", "常用网站", "邮件", "mailto:zhangsan@example.com"} << "常用网站";
    QTest::newRow("nothing selected")
        << "" << MessageBoxes::Answer::Yes << QStringList() << kTreeLines << kAddressLines << "";
}

void TestCommands::deleteNode()
{
    QFETCH(QString, selected);
    QFETCH(MessageBoxes::Answer, answer);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, tree);
    QFETCH(QStringList, lines);
    QFETCH(QString, selectedAfter);

    SideBarFixture fx;
    fx.select(selected);
    fx.boxes.answers << answer;
    fx.bar->ToolButton3->click();

    QCOMPARE(fx.boxes.shown, questions);
    QCOMPARE(fx.treeLines(), tree);
    QCOMPARE(fx.addressLines(), lines);
    // A neighbour of the deleted node is selected, so Del can go on.
    QCOMPARE(fx.selected(), selectedAfter);
}

void TestCommands::rename_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("finish"); // Qt::Key_unknown: the focus leaves the editor
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("lines");

    const QStringList renamedTree{"IE收藏夹", "常用网站", "\t新浪网", "联系人", "\t张三"};
    const QStringList renamedLines{"IE收藏夹", "常用网站", "http://www.sina.com.cn", "联系人",
                                   "mailto:zhangsan@example.com"};
    const QStringList entryTree{"IE收藏夹", "常用网站", "\t新浪", "邮件", "\t张三"};
    const QStringList spaceTree{"IE收藏夹", "常用网站", "\t新浪网", "联系人 ", "\t张三"};
    const QStringList spaceLines{"IE收藏夹", "常用网站", "http://www.sina.com.cn", "联系人 ",
                                 "mailto:zhangsan@example.com"};
    const QStringList emptyTree{"IE收藏夹", "常用网站", "\t新浪网", "", "\t张三"};
    const QStringList emptyLines{"IE收藏夹", "常用网站", "http://www.sina.com.cn", "",
                                 "mailto:zhangsan@example.com"};

    // clang-format off
    //             node        text           finish                  tree           lines
    QTest::newRow("category: its line follows")
                << "邮件"   << "联系人"    << int(Qt::Key_Return)  << renamedTree << renamedLines;
    QTest::newRow("entry: its address stays")
                << "新浪网" << "新浪"      << int(Qt::Key_Return)  << entryTree   << kAddressLines;
    QTest::newRow("leaving the editor commits")
                << "邮件"   << "联系人"    << int(Qt::Key_unknown) << renamedTree << renamedLines;
    QTest::newRow("leading spaces and tabs are dropped")
                << "邮件"   << "\t 联系人" << int(Qt::Key_Return)  << renamedTree << renamedLines;
    QTest::newRow("trailing spaces stay")
                << "邮件"   << "联系人 "   << int(Qt::Key_Return)  << spaceTree   << spaceLines;
    QTest::newRow("empty text is accepted")
                << "邮件"   << ""          << int(Qt::Key_Return)  << emptyTree   << emptyLines;
    QTest::newRow("Esc cancels")
                << "邮件"   << "联系人"    << int(Qt::Key_Escape)  << kTreeLines  << kAddressLines;
    // clang-format on
}

// F2 opens the editor with the whole text selected, so typing replaces it.
void TestCommands::rename()
{
    QFETCH(QString, node);
    QFETCH(QString, text);
    QFETCH(int, finish);
    QFETCH(QStringList, tree);
    QFETCH(QStringList, lines);

    SideBarFixture fx;
    QVERIFY(fx.activate());
    fx.select(node);
    QTest::keyClick(fx.tree, Qt::Key_F2);
    QLineEdit* editor = fx.editor();
    QVERIFY(editor);
    QCOMPARE(editor->selectedText(), node);

    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        typeText(editor, text);
    if (finish == Qt::Key_unknown)
        fx.tree->setFocus();
    else
        QTest::keyClick(editor, Qt::Key(finish));
    QTRY_VERIFY(!fx.editor());

    QCOMPARE(fx.treeLines(), tree);
    QCOMPARE(fx.addressLines(), lines);
    QCOMPARE(fx.boxes.shown, QStringList());
    QCOMPARE(fx.opener.opened, QList<QByteArray>());
}

// A category whose line lies beyond the end of the address list keeps its old text.
void TestCommands::renameFailureIsReported()
{
    SideBarFixture fx(SideBarOptions().dataFiles(toAnsi(QStringLiteral("甲\r\n乙\r\n丙\r\n")),
                                                 toAnsi(QStringLiteral("甲\r\n"))));
    QCOMPARE(fx.addressLines(), QStringList({"IE收藏夹", "甲"}));
    QVERIFY(fx.activate());
    fx.select(QStringLiteral("丙"));
    QTest::keyClick(fx.tree, Qt::Key_F2);
    QVERIFY(fx.editor());
    typeText(fx.editor(), QStringLiteral("丁"));
    QTest::keyClick(fx.editor(), Qt::Key_Return);
    QTRY_VERIFY(!fx.editor());

    QCOMPARE(fx.boxes.shown, QStringList{"error: Unable to insert a line."});
    QCOMPARE(fx.treeLines(), QStringList({"IE收藏夹", "甲", "乙", "丙"}));
    QCOMPARE(fx.addressLines(), QStringList({"IE收藏夹", "甲"}));
    QCOMPARE(fx.index(QStringLiteral("丙")).data().toString(), QStringLiteral("丙"));
}

void TestCommands::renameRefused_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<bool>("byClick"); // a click on the selected node, else F2
    QTest::addColumn<bool>("edits");

    QTest::newRow("IE收藏夹, F2") << "IE收藏夹" << false << false;
    QTest::newRow("IE收藏夹, click on the selected node") << "IE收藏夹" << true << false;
    QTest::newRow("another category, F2") << "邮件" << false << true;
    QTest::newRow("another category, click on the selected node") << "邮件" << true << true;
}

void TestCommands::renameRefused()
{
    QFETCH(QString, node);
    QFETCH(bool, byClick);
    QFETCH(bool, edits);

    SideBarFixture fx;
    QVERIFY(fx.activate());
    fx.select(node);
    if (byClick) {
        const QPoint pos = fx.tree->visualRect(fx.index(node)).center();
        QTest::mouseClick(fx.tree->viewport(), Qt::LeftButton, {}, pos);
        // The tree waits a double-click interval before it opens the editor.
        QTest::qWait(QApplication::doubleClickInterval() + 200);
    } else {
        QTest::keyClick(fx.tree, Qt::Key_F2);
    }
    QCOMPARE(fx.editor() != nullptr, edits);
}

// Any node may be named "IE收藏夹"; from then on its text is not edited in place either.
void TestCommands::entryRenamedToFavoritesNameIsLocked()
{
    SideBarFixture fx;
    QVERIFY(fx.activate());
    fx.select(QStringLiteral("张三"));
    QTest::keyClick(fx.tree, Qt::Key_F2);
    QVERIFY(fx.editor());
    typeText(fx.editor(), QStringLiteral("IE收藏夹"));
    QTest::keyClick(fx.editor(), Qt::Key_Return);
    QTRY_VERIFY(!fx.editor());
    QCOMPARE(fx.treeLines(),
             QStringList({"IE收藏夹", "常用网站", "\t新浪网", "邮件", "\tIE收藏夹"}));

    QCOMPARE(fx.selected(), QStringLiteral("IE收藏夹"));
    QTest::keyClick(fx.tree, Qt::Key_F2);
    QVERIFY(!fx.editor());
}

void TestCommands::modify_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("typed"); // "" empties the field
    QTest::addColumn<int>("finish");
    QTest::addColumn<QString>("shown"); // the field as the dialog opens; "" for no dialog
    QTest::addColumn<QStringList>("lines");

    const QStringList newLines{"IE收藏夹", "常用网站", "https://www.sina.com.cn/", "邮件",
                               "mailto:zhangsan@example.com"};
    // clang-format off
    //             selected    typed                         finish                 shown                       lines
    QTest::newRow("entry: new address")
                << "新浪网" << "https://www.sina.com.cn/" << int(Qt::Key_Return) << "http://www.sina.com.cn" << newLines;
    QTest::newRow("entry: Esc keeps the address")
                << "新浪网" << "https://www.sina.com.cn/" << int(Qt::Key_Escape) << "http://www.sina.com.cn" << kAddressLines;
    QTest::newRow("entry: an emptied field keeps the address")
                << "新浪网" << ""                         << int(Qt::Key_Return) << "http://www.sina.com.cn" << kAddressLines;
    QTest::newRow("category: no dialog")
                << "邮件"   << "x"                        << int(Qt::Key_Return) << ""                       << kAddressLines;
    QTest::newRow("nothing selected: no dialog")
                << ""       << "x"                        << int(Qt::Key_Return) << ""                       << kAddressLines;
    // clang-format on
}

void TestCommands::modify()
{
    QFETCH(QString, selected);
    QFETCH(QString, typed);
    QFETCH(int, finish);
    QFETCH(QString, shown);
    QFETCH(QStringList, lines);

    SideBarFixture fx;
    QLineEdit* field = fx.bar->Form3->Edit1;
    field->setText(QStringLiteral("上次的地址"));
    fx.select(selected);
    QString opened;
    QString selectedText;
    fx.dialogs.onNext([&](QWidget* d) {
        opened = field->text();
        selectedText = field->selectedText();
        if (typed.isEmpty())
            press(d, Qt::Key_Backspace);
        else
            typeInto(d, typed);
        press(d, Qt::Key(finish));
    });
    fx.bar->N5->trigger();

    QCOMPARE(fx.dialogs.driven, shown.isEmpty() ? QStringList() : QStringList{"Form3"});
    QCOMPARE(opened, shown);
    QCOMPARE(selectedText, shown);
    QCOMPARE(fx.addressLines(), lines);
    QCOMPARE(fx.treeLines(), kTreeLines);
    if (shown.isEmpty()) // the field is emptied all the same
        QCOMPARE(field->text(), QString());
}

// An entry whose line is missing (inconsistent data files) is neither modified nor opened, and
// nothing is said about it.
void TestCommands::entryWithoutAddressIsLeftAlone()
{
    SideBarFixture fx(
        SideBarOptions().dataFiles(toAnsi(QStringLiteral("甲\r\n\t乙\r\n")), QByteArray()));
    QCOMPARE(fx.boxes.shown, QStringList());
    fx.select(QStringLiteral("乙"));
    fx.bar->N5->trigger();
    fx.bar->N8->trigger();
    QTest::qWait(20);

    QCOMPARE(fx.dialogs.driven, QStringList());
    QCOMPARE(fx.opener.opened, QList<QByteArray>());
    QCOMPARE(fx.boxes.shown, QStringList());
    QCOMPARE(fx.addressLines(), QStringList{"IE收藏夹"});
}

void TestCommands::nodeGoneWhileTheDialogIsOpen_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("tree");
    // The tree selects a neighbour of the deleted category; the entry goes there.
    QTest::newRow("Add entry") << "N3"
                               << "常用网站" << QStringList{"IE收藏夹", "邮件", "\t张三", "\tx"};
    QTest::newRow("Modify") << "N5"
                            << "新浪网" << QStringList{"IE收藏夹", "常用网站", "邮件", "\t张三"};
}

// Should the selected node leave the book while its dialog is open, the command goes on with
// what is selected when the dialog closes: Add entry with the tree's new selection, Modify with
// nothing.
void TestCommands::nodeGoneWhileTheDialogIsOpen()
{
    QFETCH(QString, item);
    QFETCH(QString, selected);
    QFETCH(QStringList, tree);

    SideBarFixture fx;
    fx.select(selected);
    fx.dialogs.onNext([&](QWidget* d) {
        fx.bar->book().DeleteNode(fx.node(selected));
        typeInto(d, QStringLiteral("x"));
        press(d, Qt::Key_Return);
    });
    fx.bar->findChild<QAction*>(item)->trigger();

    QCOMPARE(fx.dialogs.driven.size(), 1);
    QCOMPARE(fx.treeLines(), tree);
    QCOMPARE(fx.addressLines().size(), tree.size());
    QVERIFY(!fx.addressLines().contains(QStringLiteral("x")));
    QCOMPARE(fx.boxes.shown, QStringList());
}

void TestCommands::open_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::newRow("web") << QByteArray("http://www.example.com/a?b=1&c=%20d");
    QTest::newRow("e-mail") << toAnsi(QStringLiteral("mailto:张三@example.com?subject=你好"));
    QTest::newRow("file") << toAnsi(QStringLiteral("/home/user/文档/报告 2023.txt"));
    QTest::newRow("Favorites shortcut")
        << toAnsi(QStringLiteral("/home/user/Favorites/Qt 文档.url"));
    QTest::newRow("bytes that are not GBK") << QByteArray("http://x/\x80\xff\xa1");
}

// The stored bytes go to the desktop unchanged.
void TestCommands::open()
{
    QFETCH(QByteArray, address);

    SideBarFixture fx(
        SideBarOptions().dataFiles(toAnsi(QStringLiteral("链接\r\n\t条目\r\n")),
                                   toAnsi(QStringLiteral("链接\r\n")) + address + "\r\n"));
    QVERIFY(fx.activate());
    fx.select(QStringLiteral("条目"));
    QTest::keyClick(fx.tree, Qt::Key_Return);

    QCOMPARE(fx.opener.opened, QList<QByteArray>{address});
    QCOMPARE(fx.boxes.shown, QStringList());
}

// F5 reads the Favorites folder again and closes the selected node.
void TestCommands::refreshRebuildsAndCollapses()
{
    SideBarFixture fx;
    QVERIFY(fx.activate());
    fx.select(QStringLiteral("邮件"));
    QVERIFY(fx.tree->isExpanded(fx.index(QStringLiteral("邮件"))));
    fx.addFavorite(QStringLiteral("Qt 文档.url"));

    QTest::keyClick(fx.tree, Qt::Key_F5);

    QCOMPARE(fx.treeLines(),
             QStringList({"IE收藏夹", "\tQt 文档", "常用网站", "\t新浪网", "邮件", "\t张三"}));
    QCOMPARE(fx.addressLines().value(1),
             QDir::toNativeSeparators(fx.favorites.filePath(QStringLiteral("Qt 文档.url"))));
    QCOMPARE(fx.selected(), QStringLiteral("邮件"));
    QVERIFY(!fx.tree->isExpanded(fx.index(QStringLiteral("邮件"))));
}

void TestCommands::helpAndAbout()
{
    SideBarFixture fx;
    fx.dialogs.onNext([](QWidget* d) { press(d, Qt::Key_Escape); });
    fx.bar->ToolButton4->click();
    QCOMPARE(fx.dialogs.driven, QStringList{"Form4"});
    QVERIFY(!fx.bar->Form4->isVisible());
}

void TestCommands::exit_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("tool button") << "ToolButton5";
    QTest::newRow("menu item") << "N7";
}

// Exit asks the save question; Cancel keeps the side bar.
void TestCommands::exit()
{
    QFETCH(QString, command);

    SideBarFixture fx;
    fx.boxes.answers << MessageBoxes::Answer::Cancel;
    if (command == "N7")
        fx.bar->N7->trigger();
    else
        fx.bar->ToolButton5->click();
    QCOMPARE(fx.boxes.shown, QStringList{"question: 退出时保存 e 址列表吗?"});
    QVERIFY(fx.bar->isVisible());
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
