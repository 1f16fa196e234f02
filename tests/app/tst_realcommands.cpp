// The real program in a real X server, worked with the keyboard and the mouse: first start in an
// empty folder, a new category renamed in place, an entry added through the Add dialog, then
// Exit with Yes, and both data files compared byte for byte.
#include "XSession.h"
#include "platform/TextCodec.h"

#include <QProcess>
#include <QtTest>

using linkbar::platform::toAnsi;
using namespace xsession;

namespace {

// Text and clicks, with a wait after each for the program to act on them.
bool type(const QString& text)
{
    const bool ok = xdotool({"type", "--delay", "100", text}).ok();
    settle();
    return ok;
}
bool click(int x, int y)
{
    const bool ok =
        xdotool({"mousemove", "--sync", QString::number(x), QString::number(y), "click", "1"}).ok();
    settle();
    return ok;
}

} // namespace

class TestRealCommands : public QObject
{
    Q_OBJECT

private slots:
    void addRenameAndSave();
};

void TestRealCommands::addRenameAndSave()
{
    ProgramCopy copy(QStringLiteral(LINKBAR_EXE));
    QVERIFY(copy.isValid());
    // A portable copy: no data files yet, and still they go beside the program.
    writeFile(copy.filePath(QStringLiteral(".portable")), {});

    QVERIFY(mapKeysFor(QStringLiteral("工作百度搜索不要")));

    QProcess& bar = copy.process();
    QVERIFY(copy.start());

    const Run screen = xdotool({"getdisplaygeometry"});
    QVERIFY(screen.ok());
    const QPoint screenCentre(screen.out.section(QLatin1Char(' '), 0, 0).toInt() / 2,
                              screen.out.section(QLatin1Char(' '), 1, 1).toInt() / 2);

    // No data files yet: one error box for the tree file, before the side bar is shown. It
    // stands in the middle of the screen and has the keys; Enter dismisses it.
    const QString error = waitForWindow(QStringLiteral("^Linkbar$"));
    QVERIFY2(!error.isEmpty(), "the error box for the missing tree file did not appear");
    const QRect errorBox = serverGeometry(error);
    QVERIFY2(qAbs(errorBox.center().x() - screenCentre.x()) <= 2 &&
                 qAbs(errorBox.center().y() - screenCentre.y()) <= 30,
             qPrintable(QStringLiteral("error box at %1,%2 %3x%4")
                            .arg(errorBox.x())
                            .arg(errorBox.y())
                            .arg(errorBox.width())
                            .arg(errorBox.height())));
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), error, 5000);
    QVERIFY(keys({"Return"}));

    // Then the side bar, with the keys.
    const QString window = waitForWindow(QStringLiteral("^Orvane"));
    QVERIFY2(!window.isEmpty(), "the side bar did not appear");
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), window, 5000);

    // Ctrl+Shift+F is not Add category; Ctrl+F is. The new category is renamed in place.
    QVERIFY(keys({"ctrl+shift+f", "ctrl+f", "F2"}));
    QVERIFY(type(QStringLiteral("工作")));
    QVERIFY(keys({"Return"}));

    // Ctrl+A adds an entry to the selected category through the Add dialog.
    QVERIFY(keys({"ctrl+a"}));
    const QString add = waitForWindow(QStringLiteral("^添加$"));
    QVERIFY2(!add.isEmpty(), "the Add dialog did not appear");
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), add, 5000);
    // The caption bar asks for no buttons: the window manager may move the dialog, and offers
    // neither close, minimise nor maximise (flags: functions given; functions: no close 0x20,
    // maximise 0x10, minimise 0x08, nor all 0x01).
    const QList<quint32> hints = motifHints(add);
    QVERIFY2(hints.size() >= 3, "the Add dialog carries no _MOTIF_WM_HINTS");
    QVERIFY(hints[0] & 0x1);
    QCOMPARE(hints[1] & 0x39, 0u);
    QVERIFY(hints[1] & 0x4);
    QVERIFY(type(QStringLiteral("百度搜索")));
    QVERIFY(keys({"Tab"})); // selects the "http://" prefix: typing replaces it
    QVERIFY(type(QStringLiteral("http://www.baidu.com/")));
    QVERIFY(keys({"Return"}));
    QTRY_VERIFY_WITH_TIMEOUT(waitForWindow(QStringLiteral("^添加$"), 0).isEmpty(), 10000);

    // The dialog gone, the keys go to the side bar again: Ctrl+A opens the next one, and Esc
    // cancels it.
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), window, 5000);
    QVERIFY(keys({"ctrl+a"}));
    const QString again = waitForWindow(QStringLiteral("^添加$"));
    QVERIFY2(!again.isEmpty(), "Ctrl+A after the first Add dialog did not reach the side bar");
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), again, 5000);
    // A window manager may offer to minimise the dialog whatever it asks for: it comes back, with
    // the keys, instead of leaving the side bar waiting for a dialog out of sight.
    QVERIFY(xdotool({"windowminimize", again}).ok());
    QTest::qWait(500);
    QTRY_COMPARE_WITH_TIMEOUT(waitForWindow(QStringLiteral("^添加$"), 0), again, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), again, 5000);
    QVERIFY(type(QStringLiteral("不要")));
    QVERIFY(keys({"Escape"}));
    QTRY_VERIFY_WITH_TIMEOUT(waitForWindow(QStringLiteral("^添加$"), 0).isEmpty(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), window, 5000);

    // The category is selected again: Del asks first, Esc answers No, and the keys come back.
    QVERIFY(keys({"Delete"}));
    const QString del = waitForWindow(QStringLiteral("^Information$"));
    QVERIFY2(!del.isEmpty(), "the delete question did not appear");
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), del, 5000);
    QVERIFY(keys({"Escape"}));
    QTRY_VERIFY_WITH_TIMEOUT(waitForWindow(QStringLiteral("^Information$"), 0).isEmpty(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), window, 5000);

    // Where the bar stands now: a window manager may have placed it again since it came up.
    const QPoint exit = exitButton(serverGeometry(window));
    QVERIFY(click(exit.x(), exit.y()));
    const QString ended = answerSaveQuestion(bar);
    QVERIFY2(ended.isEmpty(), qPrintable(ended));

    QCOMPARE(readFile(copy.filePath(kTreeFile)),
             toAnsi(QStringLiteral("IE收藏夹\r\n工作\r\n\t百度搜索\r\n")));
    QCOMPARE(readFile(copy.filePath(kAddressFile)),
             toAnsi(QStringLiteral("IE收藏夹\r\n工作\r\nhttp://www.baidu.com/\r\n")));
}

QTEST_GUILESS_MAIN(TestRealCommands)
#include "tst_realcommands.moc"
