// Drops on the side bar's tree: links kept as entries, nodes moved, bookmark files imported.
// Each case goes in as the data a drag carries and comes out as the bytes the save writes.
#include "model/Node.h"
#include "platform/TextCodec.h"
#include "support/DataFileNames.h"
#include "support/Files.h"
#include "support/SideBarFixture.h"
#include "support/SmallBook.h"
#include "support/Typing.h"
#include "ui/TreeModel.h"

#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using linkbar::Node;
using linkbar::platform::fromAnsi;
using linkbar::platform::toAnsi;
using linkbar::ui::MessageBoxes;
using namespace testsupport;

// Runs drops against a whole side bar. A case makes the mime data of a drag, finds the pixel of
// the target row, and calls the bar's drag-over and drop handlers or sends Qt's drag events to the
// tree's viewport. It then compares the tree, the selection or the message boxes, and many cases
// save and compare the tree file and the address file as well. Those two pair up by position, one
// line for each node, so a drop that changes one without the other shows there. Each test builds
// its own side bar, and the answer to a question is queued before the step that asks it.
Q_DECLARE_METATYPE(MessageBoxes::Answer)

namespace {

// Where on a row the pointer is let go.
enum Place { On, Above, Below, LowerHalf, Nowhere };

// Builds what a drag carries. `kind`: moz-url (address and title), uri-list, plain, html (a
// uri-list with an HTML anchor for the title), file (a file made in `folder`, named `payload`).
QMimeData* dragData(const QString& kind, const QString& payload, const QString& title,
                    const QString& folder = QString())
{
    // The caller owns the result and has to keep it until the drop is over; the callers here hold
    // it in a unique_ptr. An unknown kind gives data without any format.
    auto* data = new QMimeData;
    if (kind == "moz-url") {
        const QString both = payload + '\n' + title;
        // The format is UTF-16, written here without a closing zero, so the byte length is twice
        // the number of code units: the row with the long title has 12 + 1 + 200 units, 426 bytes.
        // QByteArray copies them, so the local string may go out of scope.
        data->setData(QStringLiteral("text/x-moz-url"),
                      QByteArray(reinterpret_cast<const char*>(both.utf16()), both.size() * 2));
        // The bare address goes along in a second format, so these cases also show that the title
        // is found when both are there.
        data->setUrls({QUrl(payload)});
    } else if (kind == "uri-list") {
        data->setUrls({QUrl(payload)});
    } else if (kind == "plain") {
        data->setText(payload);
    } else if (kind == "html") {
        data->setUrls({QUrl(payload)});
        // The title goes in as raw HTML, so a row can pass tags and entities and expect plain text
        // back. One arg call fills in both values, so a percent sign with a digit in the address
        // is not taken for the next placeholder.
        data->setHtml(QStringLiteral("<html><body><!--StartFragment--><a href=\"%1\">%2</a>"
                                     "<!--EndFragment--></body></html>")
                          .arg(payload, title));
    } else if (kind == "file") {
        // For a file the title is its content. It lies in the caller's temporary folder, which has
        // to outlive the drop, since a file that is not there is refused.
        const QString path = QDir(folder).filePath(payload);
        writeFile(path, title.toUtf8());
        data->setUrls({QUrl::fromLocalFile(path)});
    }
    return data;
}

// A book with room to move things: three categories, one with three entries, and the
// Favorites category holding one file once the fixture's Favorites folder has it.
const QByteArray kMovableTree =
    toAnsi(QStringLiteral("网站\r\n\t新浪\r\n\t百度\r\n\t搜狐\r\n邮件\r\n\t张三\r\n空\r\n"));
// One line for each node in the order of the tree file, without tabs: a category's line repeats
// its name, an entry's is its address. Seven names above, seven lines here; a line missing would
// shift the addresses of the nodes after it.
const QByteArray kMovableAddresses =
    toAnsi(QStringLiteral("网站\r\nhttp://sina\r\nhttp://baidu\r\nhttp://sohu\r\n邮件\r\n"
                          "mailto:zs\r\n空\r\n"));

// The same with entries that hold entries: 新浪 (新闻) and 搜狐 (搜狗) on either side of 百度.
const QByteArray kNestedTree = toAnsi(QStringLiteral(
    "网站\r\n\t新浪\r\n\t\t新闻\r\n\t百度\r\n\t搜狐\r\n\t\t搜狗\r\n邮件\r\n\t张三\r\n空\r\n"));
// Flat even for nested entries: the depth stands in the tree file alone. 搜狐 and its child 搜狗 own
// two neighbouring lines, which have to travel together when 搜狐 moves.
const QByteArray kNestedAddresses =
    toAnsi(QStringLiteral("网站\r\nhttp://sina\r\nhttp://news\r\nhttp://baidu\r\nhttp://sohu\r\n"
                          "http://sogou\r\n邮件\r\nmailto:zs\r\n空\r\n"));

// Four links, of which the javascript one is not kept, hence the 3 in the import question. 李四
// stands outside the folders and after them, and the entities in the second link's address and
// title have to be decoded.
const char kBookmarkFile[] =
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
    "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
    "    <DT><H3>书签栏</H3>\n    <DL><p>\n"
    "        <DT><A HREF=\"https://www.baidu.com/\">百度</A>\n"
    "        <DT><H3>开发</H3>\n        <DL><p>\n"
    "            <DT><A HREF=\"https://example.com/?a=1&amp;b=2\">A &amp; B</A>\n"
    "            <DT><A HREF=\"javascript:void(0)\">小程序</A>\n"
    "        </DL><p>\n    </DL><p>\n"
    "    <DT><A HREF=\"mailto:ls@example.com\">李四</A>\n"
    "</DL><p>\n";

} // namespace

// The side bars are local to the tests, so no tree or selection carries over from one slot, or one
// table row, to the next.
class TestDrops : public QObject
{
    Q_OBJECT

private slots:
    void dropLink_data();
    void dropLink();
    void dropThroughTheTreesEvents();
    void dropsSaveAsTheAddCommandDoes();
    void dropOnARowBeingRenamed();
    void moveNode_data();
    void moveNode();
    void moveNodeAmongNestedEntries_data();
    void moveNodeAmongNestedEntries();
    void anotherSideBarsNodeIsNoMove();
    void importBookmarkFile_data();
    void importBookmarkFile();
    void importWaitsForTheDragToEnd();
    void importTellsWhatIsLeftOut();
};

// The pointer at a node's row (its category open so that the row is in sight), or below the
// last row.
static QPoint pointAt(SideBarFixture& fx, const QString& text, int place)
{
    // Relies on the rows leaving the bottom of the viewport free; with more rows than fit, this
    // point would lie on one of them.
    if (place == Nowhere || text.isEmpty())
        return QPoint(10, fx.tree->viewport()->height() - 2);
    const QModelIndex index = fx.index(text);
    // Opens the closed parents of the row and brings it into view. It has to come before
    // visualRect, which gives an empty rectangle for a hidden row and coordinates that scrolling
    // changes.
    fx.tree->scrollTo(index);
    const QRect row = fx.tree->visualRect(index);
    const int x = row.left() + 2;
    switch (place) {
    case Above:
        return QPoint(x, row.top());
    case Below:
        // QRect's bottom is the row's own last pixel, top + height - 1, so the point is still on
        // this row: 119 for a row of 20 pixels that starts at 100.
        return QPoint(x, row.bottom());
    case LowerHalf:
        // The centre rounds down into the upper half: for pixels 100 to 119 it is 109. So On means
        // the upper half, and two pixels further, 111, is in the lower one.
        return QPoint(x, row.center().y() + 2);
    default:
        return QPoint(x, row.center().y());
    }
}

// Saves as the Yes answer to the exit question does, and reads both files back.
static QPair<QByteArray, QByteArray> saved(SideBarFixture& fx)
{
    // Queued first, because the question is asked inside FormCloseQuery.
    fx.boxes.answers << MessageBoxes::Answer::Yes;
    // A refused close gives two empty byte arrays. They cannot match an expected file, but a test
    // that compares two saves with each other has to rule them out itself.
    if (!fx.bar->FormCloseQuery())
        return {};
    return {readFile(fx.programFile(kTreeFile)), readFile(fx.programFile(kAddressFile))};
}

// Each line, the last one too, ends in CR LF, so a list of lines compares byte for byte with a
// saved file.
static QByteArray crlf(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines)
        out += toAnsi(line) + "\r\n";
    return out;
}

void TestDrops::dropLink_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("selected"); // before the drop
    QTest::addColumn<QString>("target");   // the row let go on; "" below the last row
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("category"); // where the entry lands; "" when refused
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("address");

    QTest::newRow("moz-url: title and address")
        << "moz-url"
        << "https://www.qq.com/"
        << "腾讯网"
        << ""
        << "常用网站" << int(On) << "常用网站" << toAnsi(QStringLiteral("腾讯网"))
        << QByteArray("https://www.qq.com/");
    // Without a title the name is the address with the scheme and its slashes taken off. The row
    // hit is an entry, so the link joins the category that holds it.
    QTest::newRow("uri-list on an entry: its category, the address less its scheme")
        << "uri-list"
        << "http://www.example.com/a?b=1"
        << ""
        << ""
        << "张三" << int(On) << "邮件" << QByteArray("www.example.com/a?b=1")
        << QByteArray("http://www.example.com/a?b=1");
    // Let go above an entry, yet the link still goes last: for a link the row chooses the
    // category, not the position in it.
    QTest::newRow("html anchor gives the title")
        << "html"
        << "https://example.org/"
        << "<b>例子</b> &amp; 示例"
        << ""
        << "新浪网" << int(Above) << "常用网站" << toAnsi(QStringLiteral("例子 & 示例"))
        << QByteArray("https://example.org/");
    // The spaces and the line break around the address are trimmed before it is used.
    QTest::newRow("plain text address, ftp")
        << "plain"
        << "  ftp://ftp.example.org/pub/ \n"
        << ""
        << ""
        << "邮件" << int(Below) << "邮件" << QByteArray("ftp.example.org/pub/")
        << QByteArray("ftp://ftp.example.org/pub/");
    // This scheme has no slashes after it, so only the mailto: goes from the name, while the
    // address keeps it.
    QTest::newRow("mailto") << "uri-list"
                            << "mailto:lisi@example.com"
                            << ""
                            << ""
                            << "邮件" << int(On) << "邮件" << QByteArray("lisi@example.com")
                            << QByteArray("mailto:lisi@example.com");
    // 200 characters come down to 80 in the name; the address is kept whole.
    QTest::newRow("long title cut")
        << "moz-url"
        << "http://a.cn/" << QString(200, QLatin1Char('x')) << ""
        << "邮件" << int(On) << "邮件" << QByteArray(80, 'x') << QByteArray("http://a.cn/");
    // Name and address stay empty here because the path depends on the temporary folder; dropLink
    // fills them in. The title column is the file's content.
    QTest::newRow("a file: its path")
        << "file"
        << "说明.txt"
        << "text"
        << ""
        << "邮件" << int(On) << "邮件" << QByteArray() << QByteArray();
    // No row is hit, so the selection decides: 新浪网 is selected, and its category takes the link.
    QTest::newRow("below the last row: the selected entry's category")
        << "uri-list"
        << "https://www.qq.com/"
        << ""
        << "新浪网"
        << "" << int(Nowhere) << "常用网站" << QByteArray("www.qq.com/")
        << QByteArray("https://www.qq.com/");
    QTest::newRow("refused: below the last row with nothing selected")
        << "uri-list"
        << "https://www.qq.com/"
        << ""
        << ""
        << "" << int(Nowhere) << "" << QByteArray() << QByteArray();
    QTest::newRow("refused: onto the Favorites category")
        << "moz-url"
        << "https://www.qq.com/"
        << "腾讯"
        << ""
        << "IE收藏夹" << int(On) << "" << QByteArray() << QByteArray();
    // Falling back to the selection follows the same rule as a direct hit: the Favorites category
    // takes no link either way.
    QTest::newRow("refused: below the last row with the Favorites category selected")
        << "uri-list"
        << "https://www.qq.com/"
        << ""
        << "IE收藏夹"
        << "" << int(Nowhere) << "" << QByteArray() << QByteArray();
    // The scheme decides, not the format: this one arrives as a URL like the accepted links and is
    // still refused.
    QTest::newRow("refused: javascript") << "uri-list"
                                         << "javascript:alert(document.cookie)"
                                         << ""
                                         << ""
                                         << "邮件" << int(On) << "" << QByteArray() << QByteArray();
    QTest::newRow("refused: data") << "moz-url"
                                   << "data:text/html,<script>alert(1)</script>"
                                   << "x"
                                   << ""
                                   << "邮件" << int(On) << "" << QByteArray() << QByteArray();
    QTest::newRow("refused: no scheme") << "plain"
                                        << "www.example.com"
                                        << ""
                                        << ""
                                        << "邮件" << int(On) << "" << QByteArray() << QByteArray();
    // Text counts as a link only when it is one address; with two lines neither is picked.
    QTest::newRow("refused: several lines of text")
        << "plain"
        << "http://a.cn/\nhttp://b.cn/"
        << ""
        << ""
        << "邮件" << int(On) << "" << QByteArray() << QByteArray();
    // 409,612 characters on one line with an accepted scheme, so only the length sets this row
    // apart from a link that is taken.
    QTest::newRow("refused: several hundred KB of text")
        << "plain"
        << "http://a.cn/" + QString(400 * 1024, QLatin1Char('a')) << ""
        << ""
        << "邮件" << int(On) << "" << QByteArray() << QByteArray();
    QTest::newRow("refused: a file that is not there")
        << "uri-list"
        << "file:///no/such/file.txt"
        << ""
        << ""
        << "邮件" << int(On) << "" << QByteArray() << QByteArray();
}

void TestDrops::dropLink()
{
    QFETCH(QString, kind);
    QFETCH(QString, payload);
    QFETCH(QString, title);
    QFETCH(QString, selected);
    QFETCH(QString, target);
    QFETCH(int, place);
    QFETCH(QString, category);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, address);

    SideBarFixture fx;
    QTemporaryDir files;
    // QFETCH makes plain local variables, so the expected values can be set here, where the folder
    // is known.
    if (kind == "file") {
        // The path is the address, and the name too.
        address = toAnsi(QDir::toNativeSeparators(files.filePath(payload)));
        // The name is cut to 80 bytes as a long title is, so the case also holds where the
        // temporary path is longer than that.
        name = address.left(80);
    }
    // Has to come before the drop: one let go below the last row reads the selection to find its
    // category.
    fx.select(selected);
    const QPoint pos = pointAt(fx, target, place);
    std::unique_ptr<QMimeData> data(dragData(kind, payload, title, files.path()));

    const bool accepted = !category.isEmpty();
    // Asked before the drop, as in a real drag. Both calls must give the same answer, and asking
    // must not add anything, or the saved files below would have a line too many.
    QCOMPARE(fx.bar->TreeView1DragOver(data.get(), pos), accepted);
    QCOMPARE(fx.bar->TreeView1DragDrop(data.get(), pos), accepted);
    // No box comes up in either case: a refusal is told by the return value alone.
    QCOMPARE(fx.boxes.shown, QStringList());

    QStringList tree = kTreeLines;
    QList<QByteArray> lines;
    for (const QString& l : kAddressLines)
        lines << toAnsi(l);
    QByteArray treeBytes = crlf(tree);
    if (accepted) {
        QCOMPARE(fx.bar->selectedNode(),
                 fx.node(category)->child(fx.node(category)->childCount() - 1));
        QCOMPARE(fx.bar->selectedNode()->text(), name);
        // Where the new line goes, the same index in both files because they run in step: 3 is the
        // end of 常用网站, 5 the end of 邮件 and of the file.
        const int at = category == "常用网站" ? 3 : 5;
        // The name is in the file's encoding already, so it is joined in as bytes; crlf would take
        // it as text and convert it.
        treeBytes = crlf(tree.mid(0, at)) + '\t' + name + "\r\n" + crlf(tree.mid(at));
        lines.insert(at, address);
    } else {
        // A refused drop leaves the selection where it was.
        QCOMPARE(fx.selected(), selected);
    }
    QByteArray addressBytes;
    for (const QByteArray& l : lines)
        addressBytes += l + "\r\n";
    // The refused cases save too: their files must hold the lines the book started with, in the
    // same order.
    const auto files2 = saved(fx);
    QCOMPARE(files2.first, treeBytes);
    QCOMPARE(files2.second, addressBytes);
}

// The same drop as the tree's own events deliver it: the drag is welcomed as it enters, and
// the drop is taken.
void TestDrops::dropThroughTheTreesEvents()
{
    // sendEvent delivers each event before it returns, so enter, move and drop can be checked one
    // by one without a real drag or mouse.
    SideBarFixture fx;
    std::unique_ptr<QMimeData> data(dragData("moz-url", "https://www.qq.com/", "腾讯网"));
    const QPoint pos = pointAt(fx, QStringLiteral("邮件"), On);
    QWidget* viewport = fx.tree->viewport();

    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    // The source offers copy and move, and the tree picks copy: a move would tell the source that
    // it may delete its original.
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    const QPoint favorites = pointAt(fx, QStringLiteral("IE收藏夹"), On);
    // The drag was accepted as it entered, but each move is judged by the row under the pointer,
    // so the answer can turn to no and back to yes within one drag.
    QDragMoveEvent refused(favorites, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                           Qt::NoModifier);
    QApplication::sendEvent(viewport, &refused);
    QVERIFY(!refused.isAccepted());
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QVERIFY(move.isAccepted());
    // The mark is found by its object name among the viewport's children. It shows while the row
    // would take the link and has to be hidden once the drop is done.
    QVERIFY(viewport->findChild<QWidget*>(QStringLiteral("DropMark"))->isVisible());
    QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    QVERIFY(!viewport->findChild<QWidget*>(QStringLiteral("DropMark"))->isVisible());

    // 邮件 is the last category of the book, so its new last entry is also the last line of both
    // lists.
    QCOMPARE(fx.treeLines(), QStringList(kTreeLines) << "\t腾讯网");
    QCOMPARE(fx.addressLines(), QStringList(kAddressLines) << "https://www.qq.com/");
    QCOMPARE(fx.selected(), QStringLiteral("腾讯网"));
}

// A link dropped on a row whose name is being edited: the edit ends as Esc would end it, and the
// link lands as it would on that row.
void TestDrops::dropOnARowBeingRenamed()
{
    SideBarFixture fx;
    // The name editor needs the keyboard focus, which a widget has only in an active window.
    QVERIFY(fx.activate());
    fx.select(QStringLiteral("邮件"));
    QTest::keyClick(fx.tree, Qt::Key_F2);
    QLineEdit* editor = fx.editor();
    QVERIFY(editor);
    // Leaves a changed, unfinished name, so an edit that is committed by the drop instead of given
    // up would show in the tree lines below.
    editor->insert(QStringLiteral("改"));
    // The editor lets the drag through to the tree.
    QVERIFY(!editor->acceptDrops());

    std::unique_ptr<QMimeData> data(dragData("moz-url", "https://dropped.example/x", "站"));
    const QPoint pos = pointAt(fx, QStringLiteral("邮件"), On);
    QWidget* viewport = fx.tree->viewport();
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QVERIFY(drop.isAccepted());
    // The editor may still be there when sendEvent returns, so this lets the event loop run until
    // it is gone.
    QTRY_VERIFY(fx.editor() == nullptr);

    // 邮件 has its old name: the typed character is lost with the edit, and the link is the one
    // thing added.
    QCOMPARE(fx.treeLines(), QStringList(kTreeLines) << "\t站");
    QCOMPARE(fx.addressLines(), QStringList(kAddressLines) << "https://dropped.example/x");
}

// Links dropped, and the same names and addresses typed into the Add dialog, save the same
// bytes.
void TestDrops::dropsSaveAsTheAddCommandDoes()
{
    // A web address, a mailto and an address with Chinese characters in its query. The last one
    // would save differently if just one of the two ways percent-encoded it.
    const QList<QPair<QString, QString>> links{{"腾讯网", "https://www.qq.com/"},
                                               {"李四", "mailto:lisi@example.com"},
                                               {"百度", "http://www.baidu.com/s?wd=中文"}};
    // Goes with the links by index: the first and the third join 常用网站, the second 邮件.
    const QStringList categories{"常用网站", "邮件", "常用网站"};

    SideBarFixture dropped;
    for (int i = 0; i < links.size(); ++i) {
        std::unique_ptr<QMimeData> data(dragData("moz-url", links[i].second, links[i].first));
        // The row under the pointer chooses the category, so nothing is selected beforehand. The
        // typed side below has to select it, because the Add command goes by the selection.
        QVERIFY(dropped.bar->TreeView1DragDrop(data.get(), pointAt(dropped, categories[i], On)));
    }

    SideBarFixture typed;
    QVERIFY(typed.activate());
    for (int i = 0; i < links.size(); ++i) {
        typed.select(categories[i]);
        // Has to be set up before the click, which opens the dialog and returns once it is closed.
        // The lambda runs within that click, so i still has the value of this round when it is
        // read by reference.
        typed.dialogs.onNext([&](QWidget* d) {
            typeInto(d, links[i].first);
            press(d, Qt::Key_Tab);
            typeInto(d, links[i].second);
            press(d, Qt::Key_Return);
        });
        typed.bar->ToolButton1->click();
        // The selection moves to the new entry when the dialog is accepted; after a failed input
        // the category would still be selected.
        QCOMPARE(typed.selected(), links[i].first);
        QCOMPARE(dropped.bar->selectedNode() != nullptr, true);
    }
    QCOMPARE(dropped.selected(), typed.selected());
    const auto droppedFiles = saved(dropped);
    // Two refused saves would both be empty and compare equal, so one side is checked for content
    // first.
    QVERIFY(!droppedFiles.first.isEmpty());
    QCOMPARE(droppedFiles, saved(typed));
}

void TestDrops::moveNode_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("target"); // "" below the last row
    QTest::addColumn<int>("place");
    // Whole trees and not only the part that changes, so a node lost or doubled elsewhere shows as
    // well.
    QTest::addColumn<QStringList>("tree"); // "" when refused: nothing changes

    const QString fav = QStringLiteral("IE收藏夹");
    QTest::newRow("entry onto another category: its last entry")
        << "新浪"
        << "邮件" << int(On)
        << QStringList{fav, "\t收藏", "网站", "\t百度", "\t搜狐", "邮件", "\t张三", "\t新浪", "空"};
    QTest::newRow("entry onto an empty category")
        << "张三"
        << "空" << int(On)
        << QStringList{fav, "\t收藏", "网站", "\t新浪", "\t百度", "\t搜狐", "邮件", "空", "\t张三"};
    QTest::newRow("entry above another: takes its place")
        << "搜狐"
        << "新浪" << int(Above)
        << QStringList{fav, "\t收藏", "网站", "\t搜狐", "\t新浪", "\t百度", "邮件", "\t张三", "空"};
    // 新浪 stands before its target. Taking it out moves 百度 up from row 1 to row 0, so the place
    // below it is row 1, not 2.
    QTest::newRow("entry below another, further down")
        << "新浪"
        << "百度" << int(Below)
        << QStringList{fav, "\t收藏", "网站", "\t百度", "\t新浪", "\t搜狐", "邮件", "\t张三", "空"};
    QTest::newRow("entry on the lower half of an entry of another category")
        << "百度"
        << "张三" << int(LowerHalf)
        << QStringList{fav, "\t收藏", "网站", "\t新浪", "\t搜狐", "邮件", "\t张三", "\t百度", "空"};
    // An entry is taken at a category's lower edge only while the category is open; dropAndCheck
    // opens 网站 for this.
    QTest::newRow("entry just below an open category: its first entry")
        << "张三"
        << "网站" << int(Below)
        << QStringList{fav, "\t收藏", "网站", "\t张三", "\t新浪", "\t百度", "\t搜狐", "邮件", "空"};
    // The branch moves whole: four lines, the category and its three entries, go behind 邮件 and 张三.
    QTest::newRow("category with its entries above another")
        << "网站"
        << "空" << int(Above)
        << QStringList{fav, "\t收藏", "邮件", "\t张三", "网站", "\t新浪", "\t百度", "\t搜狐", "空"};
    QTest::newRow("category below the last row: the last")
        << "网站"
        << "" << int(Nowhere)
        << QStringList{fav, "\t收藏", "邮件", "\t张三", "空", "网站", "\t新浪", "\t百度", "\t搜狐"};
    // The Favorites category cannot be dragged itself, but another category may go before it.
    QTest::newRow("category to the front")
        << "空" << fav << int(Above)
        << QStringList{"空", fav, "\t收藏", "网站", "\t新浪", "\t百度", "\t搜狐", "邮件", "\t张三"};
    // Accepted although nothing changes: the row gives the full tree, which sets it apart from a
    // refusal with its empty list.
    QTest::newRow("entry to its own place")
        << "百度"
        << "百度" << int(Above)
        << QStringList{fav, "\t收藏", "网站", "\t新浪", "\t百度", "\t搜狐", "邮件", "\t张三", "空"};
    QTest::newRow("refused: a category onto a category") << "空"
                                                         << "邮件" << int(On) << QStringList();
    QTest::newRow("refused: a category among entries") << "空"
                                                       << "张三" << int(Above) << QStringList();
    QTest::newRow("refused: an entry between categories") << "张三"
                                                          << "空" << int(Above) << QStringList();
    QTest::newRow("refused: an entry below the last row") << "张三"
                                                          << "" << int(Nowhere) << QStringList();
    QTest::newRow("refused: an entry into the Favorites category")
        << "新浪" << fav << int(On) << QStringList();
    QTest::newRow("refused: an entry among the Favorites entries")
        << "新浪"
        << "收藏" << int(Below) << QStringList();
    QTest::newRow("refused: an entry out of the Favorites category")
        << "收藏"
        << "邮件" << int(On) << QStringList();
    QTest::newRow("refused: the Favorites category itself")
        << fav << "" << int(Nowhere) << QStringList();
}

// Drags the node the row names onto its target in a side bar on these files, with 网站 open
// (`allOpen`: every node), and checks the tree, the selection and every node's line.
static void dropAndCheck(const QByteArray& treeFile, const QByteArray& addressFile, bool allOpen)
{
    // QFETCH reads the current row of whichever test called, so both tables need these four
    // columns with the same names and types.
    QFETCH(QString, node);
    QFETCH(QString, target);
    QFETCH(int, place);
    QFETCH(QStringList, tree);

    SideBarFixture fx(SideBarOptions().dataFiles(treeFile, addressFile));
    // The file has to be in the folder before FormShow brings the Favorites entries into the tree;
    // the lines to compare with are read after that.
    fx.addFavorite(QStringLiteral("收藏.url"));
    fx.bar->FormShow();
    const QStringList before = fx.treeLines();
    // What is open decides what a drop at a category's lower edge means for an entry: the first
    // place in an open category that has entries, a refusal in a closed one.
    if (allOpen)
        fx.tree->expandAll();
    else
        fx.tree->expand(fx.index(QStringLiteral("网站")));
    const QPoint pos = pointAt(fx, target, place);
    // Made by the model of this very tree, so the drop sees the data that a drag within the window
    // carries.
    std::unique_ptr<QMimeData> data(fx.bar->treeModel()->nodeDragData(fx.node(node)));

    const bool moves = !tree.isEmpty();
    QCOMPARE(fx.bar->TreeView1DragOver(data.get(), pos), moves);
    QCOMPARE(fx.bar->TreeView1DragDrop(data.get(), pos), moves);
    QCOMPARE(fx.boxes.shown, QStringList());
    QCOMPARE(fx.treeLines(), moves ? tree : before);
    if (moves)
        QCOMPARE(fx.selected(), node);

    // Every node's line is still its own: a category's its name, an entry's its address.
    const QHash<QString, QString> addresses{
        {"新浪", "http://sina"},
        {"新闻", "http://news"},
        {"搜狗", "http://sogou"},
        {"百度", "http://baidu"},
        {"搜狐", "http://sohu"},
        {"张三", "mailto:zs"},
        {"收藏", QDir::toNativeSeparators(fx.favorites.filePath("收藏.url"))}};
    const linkbar::AddressBook& book = fx.bar->book();
    // Equal numbers do not yet prove that the lines fit their nodes; the walk below compares them
    // one by one.
    QCOMPARE(book.lines().size(), size_t(book.nodeCount()));
    // A failed check in the lambda returns from the lambda alone, so the walk goes on and names
    // the other nodes that are out of step too.
    book.forEachPreOrder([&](const Node* n, int) {
        const QString text = fromAnsi(n->text());
        const QString has = fromAnsi(book.GetAddress(n).address);
        const QString own = n->isCategory() ? text : addresses.value(text);
        QVERIFY2(has == own, qPrintable(QStringLiteral("the address lines are out of step with the "
                                                       "tree: %1 has the line \"%2\", not \"%3\"")
                                            .arg(text, has, own)));
    });
    // The save has to write what the book shows in memory, so the expected bytes come from the
    // lines as they are after the drop, Favorites included.
    const auto files = saved(fx);
    QCOMPARE(files.first, crlf(fx.treeLines()));
    QCOMPARE(files.second, crlf(fx.addressLines()));
}

void TestDrops::moveNode()
{
    // Only 网站 is opened beforehand; for a target elsewhere pointAt opens its parents as it scrolls
    // to it.
    dropAndCheck(kMovableTree, kMovableAddresses, false);
}

void TestDrops::moveNodeAmongNestedEntries_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("target"); // "" below the last row
    QTest::addColumn<int>("place");
    QTest::addColumn<QStringList>("tree"); // "" when refused: nothing changes

    const QString fav = QStringLiteral("IE收藏夹");
    // The unchanged beginning and end of the expected trees. Cases that put something into 邮件,
    // take something out of it or move a category spell those lines out.
    const QStringList head{fav, "\t收藏", "网站"};
    const QStringList tail{"邮件", "\t张三", "空"};
    // 百度 between 新浪 (新闻) and 搜狐 (搜狗), every branch open.
    QTest::newRow("entry onto the upper half of itself: its own place")
        << "百度"
        << "百度" << int(On)
        << head + QStringList{"\t新浪", "\t\t新闻", "\t百度", "\t搜狐", "\t\t搜狗"} + tail;
    QTest::newRow("entry above the sibling before it")
        << "百度"
        << "新浪" << int(Above)
        << head + QStringList{"\t百度", "\t新浪", "\t\t新闻", "\t搜狐", "\t\t搜狗"} + tail;
    // Below an entry means after its whole branch and at its own level, even when the branch is
    // open: 百度 goes behind 搜狗 with one tab. A category differs here, as its lower edge leads to
    // its first entry.
    QTest::newRow("entry below the sibling after it")
        << "百度"
        << "搜狐" << int(Below)
        << head + QStringList{"\t新浪", "\t\t新闻", "\t搜狐", "\t\t搜狗", "\t百度"} + tail;
    // The target sets the level: 新闻 is a child of 新浪, so 百度 becomes one too and gets a second tab.
    QTest::newRow("entry on the lower half of the last child of the entry above: its last child")
        << "百度"
        << "新闻" << int(LowerHalf)
        << head + QStringList{"\t新浪", "\t\t新闻", "\t\t百度", "\t搜狐", "\t\t搜狗"} + tail;
    QTest::newRow("entry above the child of the entry above: its first child")
        << "百度"
        << "新闻" << int(Above)
        << head + QStringList{"\t新浪", "\t\t百度", "\t\t新闻", "\t搜狐", "\t\t搜狗"} + tail;
    QTest::newRow("entry above the child of the entry below: its first child")
        << "百度"
        << "搜狗" << int(Above)
        << head + QStringList{"\t新浪", "\t\t新闻", "\t搜狐", "\t\t百度", "\t\t搜狗"} + tail;
    QTest::newRow("entry below the child of the entry below: its last child")
        << "百度"
        << "搜狗" << int(Below)
        << head + QStringList{"\t新浪", "\t\t新闻", "\t搜狐", "\t\t搜狗", "\t\t百度"} + tail;
    QTest::newRow("entry with a child into the entry before the one above it")
        << "搜狐"
        << "新闻" << int(LowerHalf)
        << head + QStringList{"\t新浪", "\t\t新闻", "\t\t搜狐", "\t\t\t搜狗", "\t百度"} + tail;
    QTest::newRow("entry with a child into the entry after the one below it")
        << "新浪"
        << "搜狗" << int(Below)
        << head + QStringList{"\t百度", "\t搜狐", "\t\t搜狗", "\t\t新浪", "\t\t\t新闻"} + tail;
    QTest::newRow("entry just below another open category: its first entry")
        << "百度"
        << "邮件" << int(Below) << head + QStringList{"\t新浪", "\t\t新闻", "\t搜狐", "\t\t搜狗",
                                                      "邮件",   "\t百度",   "\t张三", "空"};
    QTest::newRow("entry onto another category: its last entry")
        << "百度"
        << "邮件" << int(On) << head + QStringList{"\t新浪", "\t\t新闻", "\t搜狐", "\t\t搜狗",
                                                   "邮件",   "\t张三",   "\t百度", "空"};
    QTest::newRow("entry from another category last into a nested entry")
        << "张三"
        << "新闻" << int(LowerHalf)
        << head + QStringList{"\t新浪", "\t\t新闻", "\t\t张三", "\t百度",
                              "\t搜狐", "\t\t搜狗", "邮件",     "空"};
    // Six lines go behind 空: the category, its three entries and the two children of those.
    QTest::newRow("category with nested entries below the last row")
        << "网站"
        << "" << int(Nowhere)
        << QStringList{fav,      "\t收藏",   "邮件",   "\t张三", "空",      "网站",
                       "\t新浪", "\t\t新闻", "\t百度", "\t搜狐", "\t\t搜狗"};
    QTest::newRow("category before the one with nested entries")
        << "邮件"
        << "网站" << int(Above)
        << QStringList{fav,        "\t收藏", "邮件",   "\t张三",   "网站", "\t新浪",
                       "\t\t新闻", "\t百度", "\t搜狐", "\t\t搜狗", "空"};
    // 新闻 leaves the tree together with 新浪, so no place next to it would be left to land on.
    QTest::newRow("refused: an entry into its own child")
        << "新浪"
        << "新闻" << int(LowerHalf) << QStringList();
}

void TestDrops::moveNodeAmongNestedEntries()
{
    // With all nodes open, the nested rows can be hit, and 邮件 takes an entry at its lower edge.
    dropAndCheck(kNestedTree, kNestedAddresses, true);
}

// A node dragged from another side bar (another window or program) is not one of this tree's.
void TestDrops::anotherSideBarsNodeIsNoMove()
{
    // Both side bars load the same files, so the dragged node has the same name and place in each.
    // A check by name or position would let the drop through; it has to see which tree the node
    // belongs to.
    SideBarFixture fx(SideBarOptions().dataFiles(kMovableTree, kMovableAddresses));
    SideBarFixture other(SideBarOptions().dataFiles(kMovableTree, kMovableAddresses));
    const QStringList before = fx.treeLines();
    std::unique_ptr<QMimeData> data(
        other.bar->treeModel()->nodeDragData(other.node(QStringLiteral("新浪"))));
    const QPoint pos = pointAt(fx, QStringLiteral("邮件"), On);
    QVERIFY(!fx.bar->TreeView1DragOver(data.get(), pos));
    QVERIFY(!fx.bar->TreeView1DragDrop(data.get(), pos));
    QCOMPARE(fx.treeLines(), before);
    // The source is checked as well: the refused drop must not have taken the node out of it.
    QCOMPARE(other.treeLines(), before);
}

void TestDrops::importBookmarkFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<MessageBoxes::Answer>("answer");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("added"); // tree lines after the book's own

    // Expected in the rows that get as far as the question, whatever the answer; the other rows
    // stop before a box appears.
    const QStringList asked{"question: 导入 3 个书签?"};
    // The link outside the folders goes into a category named after the file without its ending,
    // and that category comes first although the link is last in the file. A folder inside a
    // folder becomes a category of its own, named by its path, 书签栏/开发.
    QTest::newRow("Yes: folders by their path, the top after the file")
        << "bookmarks_2024.html" << QByteArray(kBookmarkFile) << MessageBoxes::Answer::Yes << asked
        << QStringList{"bookmarks_2024", "\t李四", "书签栏", "\t百度", "书签栏/开发", "\tA & B"};
    // The META line is taken out before the text is converted, so nothing in the file names its
    // encoding; the Chinese names still have to come out right. The file ending .htm is taken as
    // .html is.
    QTest::newRow("GBK without a charset")
        << "收藏.htm"
        << toAnsi(QString::fromUtf8(kBookmarkFile).remove(QRegularExpression("<META[^>]*>")))
        << MessageBoxes::Answer::Yes << asked
        << QStringList{"收藏", "\t李四", "书签栏", "\t百度", "书签栏/开发", "\tA & B"};
    QTest::newRow("No: nothing") << "bookmarks.html" << QByteArray(kBookmarkFile)
                                 << MessageBoxes::Answer::No << asked << QStringList();
    // A page with a link is not enough; it lacks the bookmark doctype. The answer Yes is queued,
    // but nothing asks for it.
    QTest::newRow("a page that is not a bookmark file: refused, no question")
        << "page.html" << QByteArray("<!DOCTYPE html><a href=\"http://a.cn/\">a</a>")
        << MessageBoxes::Answer::Yes << QStringList() << QStringList();
    // The doctype is right, but its one link is a javascript one and is left out, so there would
    // be 0 bookmarks to ask about.
    QTest::newRow("a bookmark file without a link to keep: no question")
        << "empty.html"
        << QByteArray("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p><DT><A "
                      "HREF=\"javascript:x\">x</A></DL>")
        << MessageBoxes::Answer::Yes << QStringList() << QStringList();
}

void TestDrops::importBookmarkFile()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(MessageBoxes::Answer, answer);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, added);

    SideBarFixture fx;
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    writeFile(path, content);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    fx.boxes.answers << answer;

    const QPoint pos = pointAt(fx, QStringLiteral("IE收藏夹"), On); // anywhere will do
    // The row is one that refuses links, which does not hold back a bookmark file. In a direct
    // call the question and the import are done by the time this returns.
    fx.bar->TreeView1DragDrop(&data, pos);
    QCOMPARE(fx.boxes.shown, questions);
    QCOMPARE(fx.treeLines(), QStringList(kTreeLines) + added);
    // The last category made is selected: of the six added lines it is the one at index 4, 书签栏/开发,
    // with a single entry after it.
    if (!added.isEmpty())
        QCOMPARE(fx.selected(), added[added.size() - 2]);
    fx.boxes.shown.clear();
    const auto files = saved(fx);
    QCOMPARE(files.first, crlf(fx.treeLines()));
    QCOMPARE(files.second, crlf(fx.addressLines()));
    // The lines after the book's own, one for each added node: categories repeat their names, and
    // the entity in the last address has become a plain ampersand.
    if (!added.isEmpty())
        QCOMPARE(fx.addressLines().mid(kAddressLines.size()),
                 QStringList({added[0], "mailto:ls@example.com", "书签栏", "https://www.baidu.com/",
                              "书签栏/开发", "https://example.com/?a=1&b=2"}));
}

// Dropped through the tree's events, the question comes once the drop has been answered.
void TestDrops::importWaitsForTheDragToEnd()
{
    SideBarFixture fx;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bookmarks.html"));
    writeFile(path, kBookmarkFile);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    fx.boxes.answers << MessageBoxes::Answer::Yes;

    const QPoint pos = pointAt(fx, QStringLiteral("邮件"), On);
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fx.tree->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fx.tree->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    // A drag's source waits until the drop is answered, so a box opened inside the event would
    // hold it up. Nothing may have been asked when sendEvent returns.
    QCOMPARE(fx.boxes.shown, QStringList());
    // Runs the event loop until the question has come, or fails when the time for waiting is over.
    QTRY_COMPARE(fx.boxes.shown, QStringList{"question: 导入 3 个书签?"});
    // Three categories of the book and three from the file: bookmarks, 书签栏 and 书签栏/开发.
    QCOMPARE(fx.bar->book().categoryCount(), 6);
}

// A file nested deeper than is kept: the question says that the deeper folders' links went to
// the folder above them.
void TestDrops::importTellsWhatIsLeftOut()
{
    SideBarFixture fx;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deep.html"));
    // 44 more than the 256 levels that are kept, and far fewer than 10000 folders, so depth alone
    // brings up the extra text in the question.
    const int levels = 300;
    // Opens 300 folders named f one inside the other, puts the single link into the innermost and
    // closes them all, so the link has to go up to the 256th folder to be kept.
    writeFile(path, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n" +
                        QByteArray("<DT><H3>f</H3><DL><p>\n").repeated(levels) +
                        "<DT><A HREF=\"http://deep.cn/\">deep</A>\n" +
                        QByteArray("</DL><p>\n").repeated(levels));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    fx.boxes.answers << MessageBoxes::Answer::Yes;
    QVERIFY(fx.bar->TreeView1DragDrop(&data, pointAt(fx, QStringLiteral("邮件"), On)));
    QCOMPARE(fx.boxes.shown,
             QStringList{"question: 导入 1 个书签?\n文件夹嵌套超过 256 层或多于 10000 个："
                         "更深或多出的文件夹里的书签放入外层文件夹。"});
    // The category is named by the path of the deepest folder kept, cut to 255 characters.
    QCOMPARE(fx.treeLines().mid(kTreeLines.size()),
             QStringList({QStringLiteral("f/").repeated(128).left(255), "\tdeep"}));
}

// Creates the application object that the widgets and the event loop of these tests need.
QTEST_MAIN(TestDrops)
#include "tst_drops.moc"
