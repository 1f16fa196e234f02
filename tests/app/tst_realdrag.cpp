// The real program in a real X server, a category dragged with the mouse: a drag let go below
// the last row moves the category, with its entries and their lines, to the end; a drag given
// up with Esc changes nothing. Exit with Yes, and both data files compared byte for byte.
#include "XSession.h"
#include "platform/TextCodec.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using linkbar::platform::toAnsi;
using namespace xsession;

namespace {

// The pointer must really move: --sync waits for the motion.
bool moveTo(int x, int y)
{
    const bool ok = xdotool({"mousemove", "--sync", QString::number(x), QString::number(y)}).ok();
    QTest::qWait(100);
    return ok;
}

// Presses the left button at one point and moves, in steps, to another, holding it.
bool dragFromTo(int x0, int y0, int x1, int y1)
{
    if (!moveTo(x0, y0) || !xdotool({"mousedown", "1"}).ok())
        return false;
    QTest::qWait(200);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        if (!moveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps))
            return false;
    }
    QTest::qWait(300);
    return true;
}

bool release()
{
    const bool ok = xdotool({"mouseup", "1"}).ok();
    QTest::qWait(500);
    return ok;
}

const QString kTree = QStringLiteral("网站\r\n\t新浪\r\n\t百度\r\n邮件\r\n\t张三\r\n空\r\n");
const QString kAddresses = QStringLiteral(
    "网站\r\nhttp://www.sina.com.cn/\r\nhttp://www.baidu.com/\r\n邮件\r\nmailto:zs@example.com\r\n"
    "空\r\n");

} // namespace

class TestRealDrag : public QObject
{
    Q_OBJECT

private slots:
    void dragCategoryToTheEnd();
};

void TestRealDrag::dragCategoryToTheEnd()
{
    ProgramCopy copy(QStringLiteral(LINKBAR_EXE));
    QVERIFY(copy.isValid());
    testsupport::writeDataFiles(copy.path(), toAnsi(kTree), toAnsi(kAddresses));

    QProcess& bar = copy.process();
    const QString window = copy.startBar();
    QVERIFY2(!window.isEmpty(), "the side bar did not appear");
    const QRect at = serverGeometry(window);
    QVERIFY(at.isValid());
    QVERIFY(focus(window));

    // The rows: the Favorites category, 网站, 邮件, 空, all closed. The tree starts under the
    // title strip (25), the tool bar (24) and the bevels; a row is 16 to 24 pixels high, so
    // this point lies on the second row whatever the font.
    const int x = at.left() + 40;
    const int second = at.top() + 52 + 30;
    const int empty = at.top() + 400;

    // Let go below the last row: the category becomes the last one. The press opens it, and
    // the drag starts from the same row.
    QVERIFY(dragFromTo(x, second, x, empty));
    QVERIFY(release());

    // Given up with Esc: nothing moves.
    QVERIFY(dragFromTo(x, second, x, empty));
    QVERIFY(xdotool({"key", "Escape"}).ok());
    QTest::qWait(300);
    QVERIFY(release());

    // Exit with Yes.
    QVERIFY(moveTo(exitButton(at).x(), exitButton(at).y()));
    QVERIFY(xdotool({"click", "1"}).ok());
    const QString question = waitForWindow(QStringLiteral("^Information$"));
    QVERIFY2(!question.isEmpty(), "the save question did not appear");
    QVERIFY(focus(question));
    QVERIFY(xdotool({"key", "Return"}).ok());
    QVERIFY2(bar.state() == QProcess::NotRunning || bar.waitForFinished(20000),
             "the program did not end");
    QCOMPARE(bar.exitCode(), 0);

    QCOMPARE(
        readFile(copy.filePath(kTreeFile)),
        toAnsi(QStringLiteral("IE收藏夹\r\n邮件\r\n\t张三\r\n空\r\n网站\r\n\t新浪\r\n\t百度\r\n")));
    QCOMPARE(readFile(copy.filePath(kAddressFile)),
             toAnsi(QStringLiteral("IE收藏夹\r\n邮件\r\nmailto:zs@example.com\r\n空\r\n网站\r\n"
                                   "http://www.sina.com.cn/\r\nhttp://www.baidu.com/\r\n")));
}

QTEST_GUILESS_MAIN(TestRealDrag)
#include "tst_realdrag.moc"
