/*
 * Drives a real side bar window through start, layout, closing, saving, menu and tree handling,
 * and checks what the user would see and what lands on disk. Each scenario builds its own
 * SideBarFixture from options(), so no book or data folder passes from one test to the next. The
 * message boxes are scripted: a test queues answers in fx.boxes before the action that asks, then
 * compares fx.boxes.shown, which collects the boxes in order with a prefix for their kind. File
 * checks compare raw bytes read before and after, so the "before" copy has to be taken ahead of
 * close().
 */
#include "model/Node.h"
#include "platform/TextCodec.h"
#include "support/DataFileNames.h"
#include "support/Files.h"
#include "support/FixtureBook.h"
#include "support/SideBarFixture.h"
#include "ui/Fonts.h"
#include "ui/TreeModel.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>
#include <memory>

using linkbar::Node;
using linkbar::platform::toAnsi;
using linkbar::ui::MessageBoxes;
using testsupport::kAddressFile;
using testsupport::kTreeFile;
using testsupport::SideBarFixture;
using testsupport::SideBarOptions;

// The answer enums travel through Qt Test's data tables as QVariants, so the meta-type system has
// to know them. The macro must stand at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(MessageBoxes::Answer)
Q_DECLARE_METATYPE(MessageBoxes::Conflict)

namespace {

const char kSaveQuestion[] = "question: 退出时保存 e 址列表吗?";

// The data files (two categories, the first with two entries) or none, a Favorites folder with
// one shortcut, no dialogs; the side bar is made but not yet shown.
SideBarOptions options(bool withDataFiles)
{
    // Both files carry the same five lines in the same order: a category repeats its name in the
    // address file, and an entry, indented by one tab in the tree file, has its address on the
    // matching line. Tests that count lines or rows depend on this text.
    SideBarOptions o;
    if (withDataFiles) {
        o.dataFiles(
            toAnsi(QStringLiteral("常用网站\r\n\t新浪网\r\n\t百度\r\n邮件\r\n\t张三\r\n")),
            toAnsi(QStringLiteral("常用网站\r\nhttp://www.sina.com.cn\r\nhttp://www.baidu.com"
                                  "\r\n邮件\r\nmailto:zhangsan@example.com\r\n")));
    } else {
        o.noDataFiles();
    }
    // The result can be refined further by the caller, as the tests do with loadLimits() or
    // newDataFolder(). One of them starts from options(false) and then supplies its own
    // dataFiles(), so later settings are expected to replace these.
    return o.favorite(QStringLiteral("Qt.url")).noDialogs().hidden();
}

// The texts of the rows under `parent`, as the tree shows them.
QStringList rowTexts(const QAbstractItemModel* model, const QModelIndex& parent = {})
{
    // Lists direct children only, in row order; a caller wanting a category's entries passes that
    // category's index. An invalid parent means the top level.
    QStringList texts;
    for (int row = 0; row < model->rowCount(parent); ++row)
        texts << model->index(row, 0, parent).data().toString();
    return texts;
}

// Searches the direct children of the parent and stops at the first exact match, without
// descending. No match gives an invalid index rather than a failure. Passed on to rowTexts(), that
// index would list the top-level rows, so a wrong name shows up there as an unexpected list.
QModelIndex rowNamed(const QAbstractItemModel* model, const QString& text,
                     const QModelIndex& parent = {})
{
    const QModelIndexList found =
        model->match(model->index(0, 0, parent), Qt::DisplayRole, text, 1, Qt::MatchExactly);
    return found.value(0);
}

// A widget's own geometry is relative to its parent. Mapping to the window gives one coordinate
// system for widgets nested at different depths, so their rectangles can be compared and used to
// pick pixels from a grab of the window.
QRect inWindow(const QWidget* w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name without the suffix, which then runs
// once per row. A new test therefore has to be declared among these slots, and a renamed one needs
// its _data partner renamed with it.
class TestSideBar : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name, once, before the first test. The font substitutions are
    // thus in place when the first fixture builds its widgets.
    void initTestCase();
    void startsWithTheDataFiles();
    void firstStartInANewDataFolder_data();
    void firstStartInANewDataFolder();
    void firstStartWithoutDataFiles();
    void layout();
    void closeGuard_data();
    void closeGuard();
    void failedSaveKeepsTheSideBarOpen();
    void saveTheLoadWouldRefuse();
    void partialLoadKeepsTheFilesOnSave_data();
    void partialLoadKeepsTheFilesOnSave();
    void filesChangedOnDisk_data();
    void filesChangedOnDisk();
    void keptBothToldAtTheNextStart_data();
    void keptBothToldAtTheNextStart();
    void menuShortcuts_data();
    void menuShortcuts();
    void undoItemsNameTheStep();
    void selectingExpandsOneNode();
    void toolTipForTextThatDoesNotFit_data();
    void toolTipForTextThatDoesNotFit();
};

void TestSideBar::initTestCase()
{
    linkbar::ui::installFontSubstitutions();
}

void TestSideBar::startsWithTheDataFiles()
{
    // The fixture keeps the side bar hidden, so the load has already run by the time show() is
    // called. An empty box list afterwards covers both steps.
    SideBarFixture fx(options(true));
    const auto& bar = fx.bar;
    bar->show();
    QCOMPARE(fx.boxes.shown, QStringList());

    const QAbstractItemModel* model = bar->TreeView1->model();
    // The Favorites category stands first although the data files don't contain it: it comes from
    // the fixture's shortcut folder. The shortcut Qt.url appears as "Qt", without its extension.
    QCOMPARE(rowTexts(model), QStringList({"IE收藏夹", "常用网站", "邮件"}));
    QCOMPARE(rowTexts(model, rowNamed(model, "常用网站")), QStringList({"新浪网", "百度"}));
    QCOMPARE(rowTexts(model, rowNamed(model, "邮件")), QStringList({"张三"}));
    QCOMPARE(rowTexts(model, rowNamed(model, "IE收藏夹")), QStringList({"Qt"}));
    QCOMPARE(bar->folderList().size(), 1);
}

// The missing-file error may be left out only when this start made the folder and nothing was in
// it. The other rows each break one of those two conditions and expect the box.
void TestSideBar::firstStartInANewDataFolder_data()
{
    QTest::addColumn<bool>("newFolder");
    QTest::addColumn<QStringList>("files"); // in the data folder, each holding "A\r\n"
    QTest::addColumn<QStringList>("boxes");

    const QStringList cannotOpen{"error: Cannot open file eadress.ead."};
    // clang-format off
    //                                                       new folder  files                           boxes
    QTest::newRow("made by this start, empty: no box")    << true     << QStringList()                << QStringList();
    // Same empty folder as in the row above, but not made by this start: missing data files may
    // then mean a loss, so the user is told.
    QTest::newRow("a folder that was there (portable)")   << false    << QStringList()                << cannotOpen;
    // A new folder that already holds an address file or a backup is not an untouched one. Any
    // change to the rule for staying silent has to keep both of these rows reporting the error.
    QTest::newRow("made by this start, address file only") << true    << QStringList{"urlmail.ead"}   << cannotOpen;
    QTest::newRow("made by this start, a backup in it")   << true     << QStringList{"eadress.bak"}   << cannotOpen;
    // clang-format on
}

// An installed program's first start finds its data folder just made: an empty book, and no
// error about files that were never there.
void TestSideBar::firstStartInANewDataFolder()
{
    QFETCH(bool, newFolder);
    QFETCH(QStringList, files);
    QFETCH(QStringList, boxes);

    SideBarOptions o = options(false);
    if (newFolder)
        o.newDataFolder();
    for (const QString& name : files)
        o.otherFile(name, "A\r\n");
    SideBarFixture fx(o);
    fx.bar->show();
    QCOMPARE(fx.boxes.shown, boxes);
    // Whether or not the error was shown, the program goes on with a usable book whose first row
    // is the Favorites category.
    QCOMPARE(rowTexts(fx.bar->TreeView1->model()).first(), QStringLiteral("IE收藏夹"));
}

void TestSideBar::firstStartWithoutDataFiles()
{
    SideBarFixture fx(options(false));
    const auto& bar = fx.bar;
    // Checked before show(), which proves that the error comes from the load and not from showing
    // the window. The size check after show() then proves that it isn't reported a second time.
    QCOMPARE(fx.boxes.shown, QStringList({"error: Cannot open file eadress.ead."}));
    bar->show();
    QCOMPARE(fx.boxes.shown.size(), 1);
    QCOMPARE(rowTexts(bar->TreeView1->model()), QStringList({"IE收藏夹"}));
}

void TestSideBar::layout()
{
    SideBarFixture fx(options(true));
    const auto& bar = fx.bar;
    bar->show();
    // The geometry and the grabbed pixels below are meaningful only once the window system has
    // really put the window up.
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Leaves 100 pixels of the screen's height free, split evenly above and below. On a screen
    // 1080 high the bar is 980 high and starts 50 below the top.
    const int height = screen.height() - 100;
    QCOMPARE(bar->objectName(), QStringLiteral("linkbarfrm"));
    QCOMPARE(bar->geometry(), QRect(screen.left() + (screen.width() - 152) / 2,
                                    screen.top() + (screen.height() - height) / 2, 152, height));
    const Qt::WindowFlags flags = bar->windowFlags();
    QVERIFY(flags.testFlag(Qt::Tool));
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));

    // Title strip on top, the tool bar under it inside the raised frame, the bottom strip at
    // the bottom inside that frame, the tree between them.
    QCOMPARE(inWindow(bar->Panel1), QRect(0, 0, 152, 25));
    // The numbers fit together: the title strip takes rows 0 to 24, the frame row 25, the tool bar
    // rows 26 to 49, so the tree starts at 50. The one-pixel frame on the left and right leaves
    // 150 of the 152 pixels. The bottom strip ends one pixel above the window's edge, and the tree
    // gets whatever height remains.
    QCOMPARE(inWindow(bar->ToolBar1), QRect(1, 26, 150, 24));
    QCOMPARE(inWindow(bar->Panel3), QRect(1, height - 1 - 23, 150, 23));
    QCOMPARE(inWindow(bar->TreeView1), QRect(1, 50, 150, height - 1 - 23 - 50));
    QCOMPARE(bar->Panel1->text(), QStringLiteral("Orvane网址邮件收藏"));
    QCOMPARE(bar->Panel3->text(), QStringLiteral("拖动调整高度"));
    QCOMPARE(bar->TreeView1->indentation(), 19);
    QCOMPARE(bar->font().pixelSize(), 13);
    QCOMPARE(bar->Panel1->font().pixelSize(), 12);

    // All six buttons fit, in this order, each with its tool tip.
    const QList<QToolButton*> buttons{bar->ToolButton2, bar->ToolButton1, bar->ToolButton3,
                                      bar->ToolButton4, bar->ToolButton6, bar->ToolButton5};
    const QStringList tips{"添加分类", "添加网址邮件", "删除", "帮助与关于", "窗口大小", "退出"};
    for (int i = 0; i < buttons.size(); ++i) {
        // Six buttons of 25 pixels fill the 150 inside the frame exactly: the last starts at 1 +
        // 25 * 5 = 126 and ends at the frame. A seventh button or a wider one would not fit.
        QCOMPARE(inWindow(buttons[i]).left(), 1 + 25 * i);
        QCOMPARE(buttons[i]->width(), 25);
        QVERIFY(buttons[i]->isVisible());
        QCOMPARE(buttons[i]->toolTip(), tips[i]);
    }

    // The colours as drawn: a corner of each strip, and the tree's empty space at its bottom.
    const QImage shot = bar->grab().toImage();
    const QColor strip(142, 173, 37);
    QCOMPARE(shot.pixelColor(3, 3), strip);
    QCOMPARE(shot.pixelColor(3, height - 4), strip);
    const QRect tree = inWindow(bar->TreeView1);
    // Twenty pixels above the tree's lower edge is well below its three top-level rows, so the
    // background is sampled and not an item.
    QCOMPARE(shot.pixelColor(tree.center().x(), tree.bottom() - 20), QColor(206, 232, 255));
}

// Closing and writing are separate outcomes: No closes without writing, and Cancel does neither.
void TestSideBar::closeGuard_data()
{
    QTest::addColumn<MessageBoxes::Answer>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("writes");
    QTest::newRow("Yes saves and closes") << MessageBoxes::Answer::Yes << true << true;
    QTest::newRow("No closes without saving") << MessageBoxes::Answer::No << true << false;
    QTest::newRow("Cancel keeps running") << MessageBoxes::Answer::Cancel << false << false;
}

void TestSideBar::closeGuard()
{
    QFETCH(MessageBoxes::Answer, answer);
    QFETCH(bool, closes);
    QFETCH(bool, writes);

    SideBarFixture fx(options(true));
    const auto& bar = fx.bar;
    bar->show();
    // Gives the book a change that the files don't have, so that a save can be told from no save
    // by comparing bytes.
    testsupport::require(bar->book().AddCategory(toAnsi(QStringLiteral("新分类"))));
    const QByteArray tree = testsupport::readFile(fx.programFile(kTreeFile));
    const QByteArray addresses = testsupport::readFile(fx.programFile(kAddressFile));

    // The answer must be queued before close(), which asks its question and finishes before it
    // returns.
    fx.boxes.answers << answer;
    QCOMPARE(bar->close(), closes);
    QCOMPARE(bar->isVisible(), !closes);
    QCOMPARE(fx.boxes.shown, QStringList{kSaveQuestion});

    const QByteArray newTree = testsupport::readFile(fx.programFile(kTreeFile));
    const QByteArray newAddresses = testsupport::readFile(fx.programFile(kAddressFile));
    // Both files are compared with the same flag because a save has to write the pair together. A
    // new tree beside old addresses would no longer match line by line.
    QCOMPARE(newTree != tree, writes);
    QCOMPARE(newAddresses != addresses, writes);
    if (writes) {
        // The new category is saved last and without a tab, as a top-level line. The Favorites
        // category, which was not in the files at the load, is now written first.
        QVERIFY(newTree.endsWith(toAnsi(QStringLiteral("\r\n新分类\r\n"))));
        QVERIFY(newAddresses.startsWith(toAnsi(QStringLiteral("IE收藏夹\r\n"))));
    }
}

void TestSideBar::failedSaveKeepsTheSideBarOpen()
{
    SideBarFixture fx(options(true));
    const auto& bar = fx.bar;
    bar->show();
    // The tree file cannot be created where a folder of that name stands.
    QVERIFY(QFile::remove(fx.programFile(kTreeFile)));
    // The remove above has to come first, as mkdir fails while a file holds the name. A folder is
    // used because it blocks creating the file without relying on file permissions.
    QVERIFY(QDir(fx.program.path()).mkdir(kTreeFile));
    const QByteArray addresses = testsupport::readFile(fx.programFile(kAddressFile));

    // The folder came after the load: asked about it, the user overwrites.
    fx.boxes.answers << MessageBoxes::Answer::Yes;
    // The vanished tree file already counts as a change made by someone else, so this answer is
    // needed to get past the conflict box and reach the write that fails.
    fx.boxes.conflictAnswers << MessageBoxes::Conflict::Overwrite;
    QVERIFY(!bar->close());
    QVERIFY(bar->isVisible());
    QCOMPARE(
        fx.boxes.shown,
        QStringList({kSaveQuestion,
                     "conflict: 数据文件在读入以后被别的程序改过：\neadress.ead\n\n要怎样保存?",
                     "error: Cannot create file eadress.ead."}));
    // A save that fails at the tree file must leave the address file untouched, or the pair on
    // disk would be half new.
    QCOMPARE(testsupport::readFile(fx.programFile(kAddressFile)), addresses);

    // The user can go on and close without saving.
    fx.boxes.answers << MessageBoxes::Answer::No;
    QVERIFY(bar->close());
}

void TestSideBar::saveTheLoadWouldRefuse()
{
    // The load takes files of five lines; the Favorites category makes the book two lines longer.
    linkbar::storage::LoadLimits limits;
    // The limit is inclusive: the fixture's files have exactly five lines each and still load. A
    // save adds the Favorites category and its one shortcut, which makes 5 + 2 = 7 lines, the
    // number quoted in the message.
    limits.lines = 5;
    SideBarFixture fx(options(true).loadLimits(limits));
    const auto& bar = fx.bar;
    bar->show();
    // Three top-level rows show that the load itself was accepted, so the refusal below can only
    // come from the save.
    QCOMPARE(bar->TreeView1->model()->rowCount(), 3);
    const QByteArray tree = testsupport::readFile(fx.programFile(kTreeFile));
    const QByteArray addresses = testsupport::readFile(fx.programFile(kAddressFile));

    // Yes is refused with the reason, and the side bar stays with its book.
    fx.boxes.answers << MessageBoxes::Answer::Yes;
    QVERIFY(!bar->close());
    QVERIFY(bar->isVisible());
    QCOMPARE(fx.boxes.shown,
             QStringList({kSaveQuestion,
                          "error: File eadress.ead would be too large to load again: 7 lines, more "
                          "than the 5 a load takes. Nothing was saved; the files on disk stay as "
                          "they were."}));
    QCOMPARE(testsupport::readFile(fx.programFile(kTreeFile)), tree);
    QCOMPARE(testsupport::readFile(fx.programFile(kAddressFile)), addresses);
    // Comparing the whole folder listing also catches leftovers, such as a temporary or backup
    // file written before the size was checked.
    QCOMPARE(testsupport::fileNames(fx.program.path()), QStringList({kTreeFile, kAddressFile}));

    // The user can go on and close without saving.
    fx.boxes.answers << MessageBoxes::Answer::No;
    QVERIFY(bar->close());
}

void TestSideBar::partialLoadKeepsTheFilesOnSave_data()
{
    // The "-" stands for a missing file, as an empty byte array would mean a file that exists with
    // nothing in it.
    QTest::addColumn<QByteArray>("tree"); // "-" for no file
    QTest::addColumn<QByteArray>("addresses");
    QTest::addColumn<QStringList>("errors");

    // Two tabs put a1 at level 2 directly under A at level 0, skipping level 1, so the entry can't
    // be placed.
    QTest::newRow("bad level") << QByteArray("A\r\n\t\ta1\r\nB\r\n")
                               << QByteArray("A\r\nhttp://a1\r\nB\r\n")
                               << QStringList{"error: Invalid level (2) for item \"a1\""};
    QTest::newRow("no tree file") << QByteArray("-") << QByteArray("A\r\nhttp://a1\r\n")
                                  << QStringList{"error: Cannot open file eadress.ead."};
    // The length is given because the constructor would otherwise stop at the NUL: A, CR, LF, NUL,
    // B, CR, LF make 7 bytes. No error box appears here, yet the load still counts as incomplete
    // and the originals must be kept.
    QTest::newRow("NUL in the tree file")
        << QByteArray("A\r\n\0B\r\n", 7) << QByteArray("A\r\nB\r\n") << QStringList();
}

void TestSideBar::partialLoadKeepsTheFilesOnSave()
{
    QFETCH(QByteArray, tree);
    QFETCH(QByteArray, addresses);
    QFETCH(QStringList, errors);
    // "-" is no file.
    const auto file = [](const QByteArray& bytes) {
        // Turns the table's marker into "no value" for the fixture. The loop further down tests
        // the same marker again to decide whether a kept copy is expected.
        return bytes == "-" ? std::nullopt : std::optional<QByteArray>(bytes);
    };
    SideBarFixture fx(options(false).dataFiles(file(tree), file(addresses)));
    // The tree file comes first because the notice built in the loop must name the kept files in
    // that order.
    const std::pair<QString, QByteArray> files[] = {{kTreeFile, tree}, {kAddressFile, addresses}};
    auto& bar = fx.bar;
    bar->show();
    QCOMPARE(fx.boxes.shown, errors);

    // Yes, the default answer, saves the book and keeps the files as they were beside it.
    fx.boxes.answers << MessageBoxes::Answer::Yes;
    QVERIFY(bar->close());
    // One notice says where they were kept.
    QString notice = QStringLiteral("notice: 数据文件没有完整读入，原来的文件已另存为：");
    for (const auto& [name, bytes] : files) {
        const QStringList kept =
            QDir(fx.program.path()).entryList({name + ".unread-*"}, QDir::Files);
        // A file that never existed has nothing to keep, so only the other one gets a copy. The
        // part of the name after ".unread-" differs from run to run and is therefore matched by a
        // wildcard.
        QCOMPARE(kept.size(), bytes == "-" ? 0 : 1);
        if (!kept.isEmpty()) {
            QCOMPARE(testsupport::readFile(fx.programFile(kept.first())), bytes);
            notice += QLatin1Char('\n') + QDir::toNativeSeparators(fx.programFile(kept.first()));
        }
        QVERIFY(testsupport::readFile(fx.programFile(name))
                    .startsWith(toAnsi(QStringLiteral("IE收藏夹\r\n"))));
    }
    // Nothing was edited in this test, and the save question is expected all the same.
    QCOMPARE(fx.boxes.shown, errors + QStringList({kSaveQuestion, notice}));
}

void TestSideBar::filesChangedOnDisk_data()
{
    // At most one of the last two columns is true: the book goes either over the files or beside
    // them. Keep theirs closes with neither, so the user's change is dropped, and Esc leaves the
    // side bar open with nothing written.
    QTest::addColumn<MessageBoxes::Conflict>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("overwritten"); // the data files hold the side bar's book
    QTest::addColumn<bool>("aside");       // the book is saved beside them
    QTest::newRow("overwrite with mine")
        << MessageBoxes::Conflict::Overwrite << true << true << false;
    QTest::newRow("keep theirs") << MessageBoxes::Conflict::KeepTheirs << true << false << false;
    QTest::newRow("keep both") << MessageBoxes::Conflict::KeepBoth << true << false << true;
    QTest::newRow("Esc") << MessageBoxes::Conflict::Cancel << false << false << false;
}

void TestSideBar::filesChangedOnDisk()
{
    QFETCH(MessageBoxes::Conflict, answer);
    QFETCH(bool, closes);
    QFETCH(bool, overwritten);
    QFETCH(bool, aside);
    SideBarFixture fx(options(true));
    fx.bar->show();
    // Without this change the tree file test below could not show as clearly whose version is on
    // disk, and the kept copy would have no category to be recognised by.
    testsupport::require(fx.bar->book().AddCategory(toAnsi(QStringLiteral("新分类"))));
    // Someone else edits the address file while the side bar runs.
    const QByteArray theirs = "theirs\r\n";
    // Must come after the fixture has loaded the files; written earlier, it would simply be the
    // loaded content and no conflict would arise.
    testsupport::writeFile(fx.programFile(kAddressFile), theirs);
    const QByteArray tree = testsupport::readFile(fx.programFile(kTreeFile));

    fx.boxes.answers << MessageBoxes::Answer::Yes;
    fx.boxes.conflictAnswers << answer;
    QCOMPARE(fx.bar->close(), closes);
    // Only the first two boxes are common to all rows. Keeping both adds a third, the notice,
    // which is checked separately below.
    QCOMPARE(
        fx.boxes.shown.mid(0, 2),
        QStringList({kSaveQuestion,
                     QStringLiteral("conflict: 数据文件在读入以后被别的程序改过：\nurlmail.ead\n\n"
                                    "要怎样保存?")}));
    const QByteArray nowTree = testsupport::readFile(fx.programFile(kTreeFile));
    const QByteArray nowAddresses = testsupport::readFile(fx.programFile(kAddressFile));
    QCOMPARE(nowAddresses != theirs, overwritten);
    // The tree file was not touched from outside, but the answer applies to the pair: either both
    // files are replaced or neither is.
    QCOMPARE(nowTree != tree, overwritten);
    const QStringList mine =
        QDir(fx.program.path()).entryList({QStringLiteral("*.mine-*")}, QDir::Files);
    QCOMPARE(mine.size(), qsizetype(aside ? 2 : 0));
    if (aside) {
        // entryList sorts by name, so index 0 is the copy of eadress.ead, the tree file, and index
        // 1 that of urlmail.ead.
        QVERIFY(testsupport::readFile(fx.programFile(mine.at(0)))
                    .endsWith(toAnsi(QStringLiteral("\r\n新分类\r\n"))));
        QCOMPARE(fx.boxes.shown.size(), qsizetype(3));
        QVERIFY(fx.boxes.shown.at(2).startsWith(
            QStringLiteral("notice: 别的程序改过的文件没有动，您的列表另存为：\n")));
        // Word for the next start.
        QVERIFY(QFileInfo(fx.programFile(QStringLiteral("linkbar.untold"))).isFile());
    } else {
        QCOMPARE(fx.boxes.shown.size(), qsizetype(2));
    }
}

void TestSideBar::keptBothToldAtTheNextStart_data()
{
    // What the folder holds at the start besides the data files: pairs kept aside ("DATE" for
    // "20260101-120000", "LATER" for "20260102-090000"), and the word that one is untold.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("told"); // the date of the pair told of, "" for no notice

    // The short words keep the table readable; the test replaces them with full dates before it
    // makes the files.
    const QStringList pair{"eadress.ead.mine-DATE", "urlmail.ead.mine-DATE"};
    const QStringList both = pair + QStringList{"eadress.ead.mine-LATER", "urlmail.ead.mine-LATER"};
    QTest::newRow("a pair, untold") << pair + QStringList{"linkbar.untold"} << "DATE";
    // The marker doesn't say which pair it belongs to, so the newest one has to be chosen:
    // 20260102-090000 over 20260101-120000.
    QTest::newRow("two pairs, the later untold") << both + QStringList{"linkbar.untold"} << "LATER";
    QTest::newRow("a pair already told") << pair << "";
    // A tree file without its address file can't be offered as a saved list, so no notice appears.
    // The marker is still expected to be gone afterwards.
    QTest::newRow("half a pair") << QStringList{"eadress.ead.mine-DATE", "linkbar.untold"} << "";
}

void TestSideBar::keptBothToldAtTheNextStart()
{
    QFETCH(QStringList, files);
    QFETCH(QString, told);
    SideBarOptions o = options(true);
    o.hidden();
    // Taken by value because replace() changes the string in place, while the table's own list is
    // needed unchanged for the count at the end.
    for (QString name : files)
        o.otherFile(name.replace(QStringLiteral("LATER"), QStringLiteral("20260102-090000"))
                        .replace(QStringLiteral("DATE"), QStringLiteral("20260101-120000")),
                    "A\r\n");
    SideBarFixture fx(o);
    // Read without calling show(): the notice is given while the side bar is being made.
    QStringList shown = fx.boxes.shown;
    if (told.isEmpty()) {
        QCOMPARE(shown, QStringList());
    } else {
        const QString date =
            told == "DATE" ? QStringLiteral("20260101-120000") : QStringLiteral("20260102-090000");
        QCOMPARE(shown,
                 QStringList{QStringLiteral("notice: 现在显示的是别的程序改过的数据文件。上次退出"
                                            "时，您的列表另存为：\n") +
                             QDir::toNativeSeparators(fx.programFile("eadress.ead.mine-" + date)) +
                             QLatin1Char('\n') +
                             QDir::toNativeSeparators(fx.programFile("urlmail.ead.mine-" + date))});
    }
    // Told once: the word is gone, the pairs stay.
    QVERIFY(!QFileInfo::exists(fx.programFile(QStringLiteral("linkbar.untold"))));
    QCOMPARE(QDir(fx.program.path()).entryList({QStringLiteral("*.mine-*")}).size(),
             files.filter(QStringLiteral(".mine-")).size());
}

void TestSideBar::menuShortcuts_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("item");
    // The second column is the action's object name, which the test compares with the actions that
    // fired. An empty name means that no item may react to the keys.
    QTest::newRow("Ctrl+Z open") << QKeySequence(Qt::CTRL | Qt::Key_Z) << "N8";
    QTest::newRow("Ctrl+A add entry") << QKeySequence(Qt::CTRL | Qt::Key_A) << "N3";
    QTest::newRow("Ctrl+F add category") << QKeySequence(Qt::CTRL | Qt::Key_F) << "N9";
    QTest::newRow("F4 modify") << QKeySequence(Qt::Key_F4) << "N5";
    QTest::newRow("Del delete") << QKeySequence(Qt::Key_Delete) << "N2";
    QTest::newRow("F2 rename") << QKeySequence(Qt::Key_F2) << "N4";
    QTest::newRow("F3 window size") << QKeySequence(Qt::Key_F3) << "N13";
    QTest::newRow("F5 refresh") << QKeySequence(Qt::Key_F5) << "N12";
    QTest::newRow("F1 help") << QKeySequence(Qt::Key_F1) << "N11";
    // Two key sequences lead to the same item, so an action may carry more than one shortcut, and
    // both have to keep working.
    QTest::newRow("Alt+Backspace undo") << QKeySequence(Qt::ALT | Qt::Key_Backspace) << "N14";
    QTest::newRow("Ctrl+Shift+Z undo") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) << "N14";
    QTest::newRow("Ctrl+Y redo") << QKeySequence(Qt::CTRL | Qt::Key_Y) << "N15";
    QTest::newRow("Backspace is not undo") << QKeySequence(Qt::Key_Backspace) << "";
    QTest::newRow("Ctrl+Shift+Y is not redo")
        << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y) << "";
    QTest::newRow("Shift+Del is not Del") << QKeySequence(Qt::SHIFT | Qt::Key_Delete) << "";
    QTest::newRow("Ctrl+Del is not Del") << QKeySequence(Qt::CTRL | Qt::Key_Delete) << "";
    QTest::newRow("Ctrl+Shift+A is not Ctrl+A")
        << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A) << "";
}

// Each key reaches its menu item while the tree has the focus, and only with exactly its own
// modifier keys. The commands behind the items are cut off: only the routing is checked here.
// Two changes made and one undone leave something to undo and to redo.
void TestSideBar::menuShortcuts()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, item);

    SideBarFixture fx(options(true));
    const auto& bar = fx.bar;
    bar->show();
    // Shortcuts are delivered only in an active window; without this wait the key presses could go
    // nowhere and the rows expecting an empty result would pass for the wrong reason.
    QVERIFY(QTest::qWaitForWindowActive(bar.get()));
    bar->TreeView1->setFocus();
    // These triggers need the real commands, so they must run before the loop below disconnects
    // the actions from the side bar.
    bar->N9->trigger();
    bar->N9->trigger();
    bar->N14->trigger();

    QStringList captions;
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (QAction* action : bar->PopupMenu1->actions()) {
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // Removes only the connections whose receiver is the side bar. The action still emits
        // triggered(), which the spy records, but no dialog opens and nothing is deleted.
        action->disconnect(bar.get());
        // Separators get a spy too, so that spies[i] always belongs to actions[i]. The pointer is
        // needed because a QSignalSpy is a QObject and can't be copied into a list.
        spies << std::make_shared<QSignalSpy>(action, &QAction::triggered);
    }
    // The undo and redo captions carry the step's name because of the three triggers above. With
    // nothing to undo or redo they would be the bare words.
    QCOMPARE(captions, QStringList({"打开网址邮件",
                                    "-",
                                    "添加网址邮件",
                                    "添加分类",
                                    "修改",
                                    "删除",
                                    "重命名",
                                    "撤销 添加分类",
                                    "重做 添加分类",
                                    "窗口大小",
                                    "-",
                                    "刷新收藏夹",
                                    "收藏夹来源",
                                    "从浏览器导入…",
                                    "帮助与关于",
                                    "-",
                                    "在桌面搜索中显示",
                                    "登录时启动",
                                    "快捷键…",
                                    "-",
                                    "退出"}));

    QTest::keySequence(bar->TreeView1, keys);
    QStringList triggered;
    const QList<QAction*> actions = bar->PopupMenu1->actions();
    for (int i = 0; i < actions.size(); ++i) {
        if (!spies[i]->isEmpty())
            triggered << actions[i]->objectName();
    }
    // Comparing the full list of fired actions, not just the expected one, also fails when a key
    // reaches two items.
    QCOMPARE(triggered, item.isEmpty() ? QStringList() : QStringList{item});
}

// Undo and Redo name the step they would take, and are disabled, keys and all, when there is
// none.
void TestSideBar::undoItemsNameTheStep()
{
    SideBarFixture fx(options(true));
    const auto& bar = fx.bar;
    bar->show();
    QVERIFY(QTest::qWaitForWindowActive(bar.get()));
    bar->TreeView1->setFocus();
    // Reads the state afresh at each call: caption and state of undo, then caption and state of
    // redo.
    auto items = [&] {
        return QStringList{bar->N14->text(), bar->N14->isEnabled() ? "on" : "off", bar->N15->text(),
                           bar->N15->isEnabled() ? "on" : "off"};
    };
    QCOMPARE(items(), QStringList({"撤销", "off", "重做", "off"}));
    // With both items disabled, their keys must do nothing; the unchanged captions and states
    // confirm it.
    QTest::keySequence(bar->TreeView1, QKeySequence(Qt::ALT | Qt::Key_Backspace));
    QTest::keySequence(bar->TreeView1, QKeySequence(Qt::CTRL | Qt::Key_Y));
    QCOMPARE(items(), QStringList({"撤销", "off", "重做", "off"}));

    bar->selectNode(fx.node(QStringLiteral("张三")));
    bar->N2->trigger();
    QCOMPARE(items(), QStringList({"撤销 删除", "on", "重做", "off"}));
    QTest::keySequence(bar->TreeView1, QKeySequence(Qt::ALT | Qt::Key_Backspace));
    QCOMPARE(items(), QStringList({"撤销", "off", "重做 删除", "on"}));
    // Undoing a deletion brings the node back and also selects it again, so the user sees what was
    // restored.
    QCOMPARE(fx.selected(), QStringLiteral("张三"));
    QTest::keySequence(bar->TreeView1, QKeySequence(Qt::CTRL | Qt::Key_Y));
    QCOMPARE(items(), QStringList({"撤销 删除", "on", "重做", "off"}));
    // Redo deletes the restored node once more; the lookup by text finds nothing and gives null.
    QCOMPARE(fx.node(QStringLiteral("张三")), nullptr);
}

void TestSideBar::selectingExpandsOneNode()
{
    SideBarFixture fx(options(true));
    const auto& bar = fx.bar;
    bar->show();
    QTreeView* tree = bar->TreeView1;
    const QAbstractItemModel* model = tree->model();
    const QModelIndex sites = rowNamed(model, "常用网站");
    const QModelIndex mail = rowNamed(model, "邮件");

    // Taking the focus makes the first row current but selects nothing: nothing opens.
    QVERIFY(QTest::qWaitForWindowActive(bar.get()));
    tree->setFocus();
    // Current and selected are different things in a Qt view. Code that reacts to the current row
    // alone would open the first category as soon as the tree gets the focus.
    QVERIFY(tree->currentIndex().isValid());
    QCOMPARE(bar->selectedNode(), nullptr);
    QVERIFY(!tree->isExpanded(tree->currentIndex()));

    tree->setCurrentIndex(sites);
    QVERIFY(tree->isExpanded(sites));
    tree->setCurrentIndex(mail);
    QVERIFY(tree->isExpanded(mail));
    // Opening one category closes the one opened before, so at most one of the two is expanded at
    // a time.
    QVERIFY(!tree->isExpanded(sites));

    // Selecting an entry inside the open category leaves the category open.
    const QModelIndex entry = model->index(0, 0, mail);
    tree->setCurrentIndex(entry);
    QVERIFY(tree->isExpanded(mail));
    // Nodes hold their text as ANSI bytes, so the expected text is converted instead of being
    // compared as a QString.
    QCOMPARE(bar->selectedNode()->text(), toAnsi(QStringLiteral("张三")));

    // The refresh closes the selected node.
    bar->selectNode(bar->treeModel()->nodeAt(mail));
    QVERIFY(tree->isExpanded(mail));
    bar->N12->trigger();
    QVERIFY(!tree->isExpanded(mail));
    QCOMPARE(rowTexts(model), QStringList({"IE收藏夹", "常用网站", "邮件"}));

    bar->selectNode(nullptr);
    // Selecting null is a valid call and clears the selection.
    QCOMPARE(bar->selectedNode(), nullptr);
}

void TestSideBar::toolTipForTextThatDoesNotFit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("tip");
    QTest::newRow("short") << "短" << false;
    // At the 13-pixel font that layout() checks, a full-width character is about 13 pixels wide,
    // so twelve already take 156, more than the tree's 150. This name is longer still, while the
    // short one is a single character.
    QTest::newRow("too wide") << "一个很长很长很长很长很长很长的名字" << true;
}

void TestSideBar::toolTipForTextThatDoesNotFit()
{
    QFETCH(QString, name);
    QFETCH(bool, tip);

    SideBarFixture fx(options(true));
    const auto& bar = fx.bar;
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    // Added through the book, not through a menu command. The model has to know the new node
    // already, as its index is looked up right after.
    Node* node = testsupport::require(bar->book().AddCategory(toAnsi(name)));
    const QModelIndex index = bar->treeModel()->indexOf(node);
    QWidget* viewport = bar->TreeView1->viewport();
    const QPoint pos = bar->TreeView1->visualRect(index).center();

    // Sending the help event directly avoids the hover delay and any dependence on the real mouse
    // position. It goes to the viewport because that is the widget under the mouse in a scroll
    // area, and the position is in its coordinates.
    QHelpEvent event(QEvent::ToolTip, pos, viewport->mapToGlobal(pos));
    QApplication::sendEvent(viewport, &event);
    QCOMPARE(QToolTip::isVisible(), tip);
    if (tip)
        QCOMPARE(QToolTip::text(), name);
    // Qt shows one tool tip for the whole application, so it is dismissed here instead of being
    // left to the next row.
    QToolTip::hideText();
}

// Makes a main() that creates the application object and runs the slots. The .moc include after it
// is needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestSideBar)
#include "tst_sidebar.moc"
