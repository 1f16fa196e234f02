// The real program in a real X server, reached the way a key of the desktop reaches it:
// "linkbar --show" and "linkbar --search [TEXT]" bring a docked, hidden side bar down with the
// keyboard (and the search field), and start one when none runs.
#include "XSession.h"
#include "support/DesktopBook.h"

#include <QProcess>
#include <QtTest>

using namespace testsupport;
using namespace xsession;

namespace {

// The root window's id, in decimal as xdotool takes it.
QString rootWindow()
{
    const Run r = run(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    const QRegularExpression id(QStringLiteral("Window id: (0x[0-9a-fA-F]+)"));
    return QString::number(id.match(r.out).captured(1).toULongLong(nullptr, 16));
}

} // namespace

class TestRealShortcut : public QObject
{
    Q_OBJECT

private slots:
    void commandsBringTheDockedBar();
    void searchStartsABar();
};

void TestRealShortcut::commandsBringTheDockedBar()
{
    PortableBar portable(QStringLiteral(LINKBAR_EXE), kDesktopTreeFile, kDesktopAddressFile);
    QVERIFY2(portable.failure.isEmpty(), qPrintable(portable.failure));
    const QRect start = serverGeometry(portable.window);
    const QRect shown(start.left(), 0, 152, start.height());

    // Docked and hidden, the pointer away, another window with the keyboard.
    const auto hide = [&] {
        QVERIFY2(dockAndHide(portable.window, start), "the docked side bar did not hide");
        QVERIFY(xdotool({"windowfocus", rootWindow()}).ok());
    };
    const auto command = [&](const QStringList& args) {
        const Run r = run(portable.copy.exe(), args, portable.copy.environment(), 20000);
        QVERIFY2(r.finished, "the command did not end");
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(QTest::qWaitFor([&] { return serverGeometry(portable.window) == shown; }, 5000),
                 "the side bar did not come down to the top edge");
        QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), portable.window, 5000);
    };

    // --show: the tree has the keyboard, and typing searches it.
    hide();
    command({"--show"});
    QVERIFY(keys({"x", "l", "Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(portable.opened), kOpenedSina, 10000);
    QVERIFY(keys({"Escape"}));

    // --search bd: the search field holds "bd", its first match (一百度) selected.
    hide();
    command({"--search", "bd"});
    QVERIFY(keys({"Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(portable.opened), kOpenedSina + kOpenedYi, 10000);

    // --search alone: the field as it was, its text selected, so what is typed replaces it.
    hide();
    command({"--search"});
    QVERIFY(keys({"x", "l", "Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(portable.opened), kOpenedSina + kOpenedYi + kOpenedSina,
                              10000);
    QCOMPARE(portable.copy.process().state(), QProcess::Running);
}

void TestRealShortcut::searchStartsABar()
{
    ProgramCopy copy(QStringLiteral(LINKBAR_EXE));
    const QString opened = copy.preparePortable(kDesktopTreeFile, kDesktopAddressFile);
    QVERIFY(!opened.isEmpty());
    QProcess& bar = copy.process();
    bar.setProcessEnvironment(copy.environment());
    bar.setProcessChannelMode(QProcess::ForwardedChannels);
    bar.start(copy.exe(), {QStringLiteral("--search"), QStringLiteral("bd")});
    QVERIFY(bar.waitForStarted());
    const QString window = waitForWindowOf(bar, QStringLiteral("^Orvane"));
    QVERIFY2(!window.isEmpty(), "--search started no side bar");
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), window, 5000);
    QVERIFY(keys({"Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(opened), kOpenedYi, 10000);

    // A second command goes to it.
    const Run again = run(copy.exe(), {"--show"}, copy.environment(), 20000);
    QVERIFY(again.ok());
    QCOMPARE(bar.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestRealShortcut)
#include "tst_realshortcut.moc"
