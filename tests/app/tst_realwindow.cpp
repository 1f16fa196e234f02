// The real program in a real X server: started from a folder of its own with data files,
// found on the screen, photographed, and closed through its Exit button and the save prompt.
#include "XSession.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using linkbar::platform::toAnsi;
using namespace xsession;

namespace {

// An unindented line names a category and a tab-indented line an entry in it. The address text
// repeats each category name, then gives one address per entry in the same order, so the two must
// be changed together.
const char kTreeText[] = "常用网站\r\n\t新浪网\r\n\t百度\r\n邮件\r\n\t张三\r\n";
const char kAddressText[] = "常用网站\r\nhttp://www.sina.com.cn\r\nhttp://www.baidu.com\r\n"
                            "邮件\r\nmailto:zhangsan@example.com\r\n";

} // namespace

class TestRealWindow : public QObject
{
    Q_OBJECT

private slots:
    void sideBarOnTheScreen();
    void noDisplay();
};

void TestRealWindow::sideBarOnTheScreen()
{
    // Declared before the QProcess, so when a failed check returns early, the process is killed
    // before its folder is removed.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString exe = dir.filePath(QStringLiteral("linkbar"));
    QVERIFY(QFile::copy(QStringLiteral(LINKBAR_EXE), exe));
    testsupport::writeDataFiles(dir.path(), toAnsi(QString::fromUtf8(kTreeText)),
                                toAnsi(QString::fromUtf8(kAddressText)));
    // Two shortcuts the program turns into a category of its own at the front of the tree. They
    // hold no address, so the saved address file is expected to give the shortcut file's path
    // instead.
    const QString favorites = dir.filePath(QStringLiteral("home/Favorites"));
    QVERIFY(QDir().mkpath(favorites));
    writeFile(favorites + QStringLiteral("/Debian.url"), "[InternetShortcut]\r\n");
    writeFile(favorites + QStringLiteral("/Qt文档.url"), "[InternetShortcut]\r\n");

    const QProcessEnvironment env = programEnvironment(dir.filePath(QStringLiteral("home")));
    QVERIFY(env.contains(QStringLiteral("DISPLAY")));

    QProcess bar;
    bar.setProcessEnvironment(env);
    bar.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bar.start(exe, {});
    QVERIFY(bar.waitForStarted());
    const QString window = waitForWindowOf(bar, QStringLiteral("^Orvane"));
    QVERIFY2(!window.isEmpty(), "the side bar did not appear");

    const Run screen = xdotool({QStringLiteral("getdisplaygeometry")});
    QVERIFY(screen.finished);
    const QStringList size = screen.out.split(QLatin1Char(' '));
    QCOMPARE(size.size(), 2);
    const int sw = size[0].toInt();
    const int sh = size[1].toInt();
    // The bar is 152 wide, 100 shorter than the screen and centred: on 1024x768 that gives left
    // 436, top 50 and height 668.
    const int height = sh - 100;
    const int left = (sw - 152) / 2;
    const int top = (sh - height) / 2;

    QCOMPARE(serverGeometry(window), QRect(left, top, 152, height));
    if (sh == 768)
        QCOMPARE(top, 50);

    // The keys go to the side bar from the start, with or without a window manager. Select an
    // entry with the keyboard, so the picture shows an open category.
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), window, 5000);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
                     QStringLiteral("Down"), QStringLiteral("Down")})
                .finished);
    // Leaves time for the keys to be handled and the bar redrawn before the picture is taken.
    QTest::qWait(700);

    const QString shotPath =
        QStringLiteral(SCREENSHOT_DIR "/screenshot-") + windowManager() + QStringLiteral(".png");
    // A picture left by an earlier run must not pass for this one if nothing new is written.
    QFile::remove(shotPath);
    // The whole root window is taken, so pixel positions in the picture are screen positions.
    const Run shot = run(QStringLiteral("import"),
                         {QStringLiteral("-window"), QStringLiteral("root"), shotPath});
    QVERIFY2(shot.ok(), qPrintable(shot.err));
    const QImage picture(shotPath);
    QVERIFY(!picture.isNull());
    const QColor strip(142, 173, 37);
    QCOMPARE(picture.pixelColor(left + 3, top + 3), strip);
    // The last row is top + height - 1, so this is three pixels in from the bottom, matching the
    // check at the top.
    QCOMPARE(picture.pixelColor(left + 3, top + height - 4), strip);

    QVERIFY(clickAt(exitButton(QRect(left, top, 1, 1))).finished);
    const QString question = waitForWindow(QStringLiteral("^Information$"));
    QVERIFY2(!question.isEmpty(), "the save prompt did not appear");
    // The key goes to whichever window has the keyboard, so Return must wait until the prompt has
    // it.
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), question, 5000);
    // Enter answers Yes: both files are written and the program ends.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}).finished);
    QVERIFY2(bar.waitForFinished(20000), "the program did not end");
    // Checked first, since an exit code means nothing after a crash.
    QCOMPARE(bar.exitStatus(), QProcess::NormalExit);
    QCOMPARE(bar.exitCode(), 0);

    const QByteArray tree = readFile(dir.filePath(kTreeFile));
    // The new category comes first, with Qt文档 ahead of Debian, and the original text follows
    // unchanged.
    QCOMPARE(tree, toAnsi(QStringLiteral("IE收藏夹\r\n\tQt文档\r\n\tDebian\r\n")) +
                       toAnsi(QString::fromUtf8(kTreeText)));
    const QByteArray addresses = readFile(dir.filePath(kAddressFile));
    QVERIFY(addresses.startsWith(
        toAnsi(QStringLiteral("IE收藏夹\r\n") + favorites + QStringLiteral("/Qt文档.url\r\n"))));
}

void TestRealWindow::noDisplay()
{
    // QT_QPA_PLATFORM goes too, since a value such as offscreen would let Qt start without a
    // display.
    const QProcessEnvironment env =
        environmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    const Run r = run(QStringLiteral(LINKBAR_EXE), {}, env);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("linkbar: no display found")), qPrintable(r.err));
    QVERIFY(r.err.contains(QStringLiteral("xvfb-run")));
}

// The test needs no display connection itself: it works the screen through external tools, and
// QImage loads without a GUI application.
QTEST_GUILESS_MAIN(TestRealWindow)
#include "tst_realwindow.moc"
