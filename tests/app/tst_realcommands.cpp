// The real program in a real X server, worked with the keyboard and the mouse: first start in an
// empty folder, a new category renamed in place, an entry added through the Add dialog, then
// Exit with Yes, and both data files compared byte for byte.
#include "XSession.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using linkbar::platform::toAnsi;
using namespace xsession;

namespace {

// Gives the window the keyboard focus (there is no window manager to do it).
bool focus(const QString& window)
{
    const bool ok = xdotool({"windowfocus", "--sync", window}).ok();
    QTest::qWait(300);
    return ok;
}

// Keys and text, with a pause after each for the program to act on them.
bool keys(const QStringList& names)
{
    const bool ok = xdotool(QStringList{"key", "--delay", "150"} + names).ok();
    QTest::qWait(400);
    return ok;
}
bool type(const QString& text)
{
    const bool ok = xdotool({"type", "--delay", "100", text}).ok();
    QTest::qWait(400);
    return ok;
}
bool click(int x, int y)
{
    const bool ok =
        xdotool({"mousemove", "--sync", QString::number(x), QString::number(y), "click", "1"}).ok();
    QTest::qWait(400);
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
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString exe = dir.filePath(QStringLiteral("linkbar"));
    QVERIFY(QFile::copy(QStringLiteral(LINKBAR_EXE), exe));
    // A portable copy: no data files yet, and still they go beside the program.
    QVERIFY(writeFile(dir.filePath(QStringLiteral(".portable")), {}));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("home/Favorites"))));

    const QProcessEnvironment env = programEnvironment(dir.filePath(QStringLiteral("home")));
    QVERIFY(env.contains(QStringLiteral("DISPLAY")));

    QProcess bar;
    bar.setProcessEnvironment(env);
    bar.setProcessChannelMode(QProcess::ForwardedChannels);
    bar.start(exe, {});
    QVERIFY(bar.waitForStarted());
    auto stop = qScopeGuard([&] {
        if (bar.state() != QProcess::NotRunning) {
            bar.kill();
            bar.waitForFinished();
        }
    });

    // No data files yet: one error box for the tree file, dismissed with Enter.
    const QString error = waitForWindow(QStringLiteral("^Linkbar$"));
    QVERIFY2(!error.isEmpty(), "the error box for the missing tree file did not appear");
    QVERIFY(focus(error));
    QVERIFY(keys({"Return"}));

    const QString window = waitForWindow(QStringLiteral("^Orvane"));
    QVERIFY2(!window.isEmpty(), "the side bar did not appear");
    const Run geometry = xdotool({"getwindowgeometry", window});
    const QRegularExpressionMatch at =
        QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)")).match(geometry.out);
    QVERIFY2(at.hasMatch(), qPrintable(geometry.out));
    const int left = at.captured(1).toInt();
    const int top = at.captured(2).toInt();

    // A click into the tree's empty space gives it the keyboard focus and selects nothing.
    QVERIFY(focus(window));
    QVERIFY(click(left + 75, top + 300));

    // Ctrl+Shift+F is not Add category; Ctrl+F is. The new category is renamed in place.
    QVERIFY(keys({"ctrl+shift+f", "ctrl+f", "F2"}));
    QVERIFY(type(QStringLiteral("工作")));
    QVERIFY(keys({"Return"}));

    // Ctrl+A adds an entry to the selected category through the Add dialog.
    QVERIFY(keys({"ctrl+a"}));
    const QString add = waitForWindow(QStringLiteral("^添加$"));
    QVERIFY2(!add.isEmpty(), "the Add dialog did not appear");
    QVERIFY(focus(add));
    QVERIFY(type(QStringLiteral("百度搜索")));
    QVERIFY(keys({"Tab"})); // selects the "http://" prefix: typing replaces it
    QVERIFY(type(QStringLiteral("http://www.baidu.com/")));
    QVERIFY(keys({"Return"}));
    QTRY_VERIFY_WITH_TIMEOUT(waitForWindow(QStringLiteral("^添加$"), 0).isEmpty(), 10000);

    // The Exit button is the last of the six 25-pixel buttons under the title strip.
    QVERIFY(focus(window));
    QVERIFY(click(left + 1 + 5 * 25 + 12, top + 26 + 12));
    const QString question = waitForWindow(QStringLiteral("^Information$"));
    QVERIFY2(!question.isEmpty(), "the save question did not appear");
    QVERIFY(focus(question));
    QVERIFY(keys({"Return"}));
    QVERIFY2(bar.state() == QProcess::NotRunning || bar.waitForFinished(20000),
             "the program did not end");
    QCOMPARE(bar.exitStatus(), QProcess::NormalExit);
    QCOMPARE(bar.exitCode(), 0);

    QCOMPARE(readFile(dir.filePath(QStringLiteral("eadress.ead"))),
             toAnsi(QStringLiteral("IE收藏夹\r\n工作\r\n\t百度搜索\r\n")));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("urlmail.ead"))),
             toAnsi(QStringLiteral("IE收藏夹\r\n工作\r\nhttp://www.baidu.com/\r\n")));
}

QTEST_GUILESS_MAIN(TestRealCommands)
#include "tst_realcommands.moc"
