// The real program in a real X server, reached the way a key of the desktop reaches it:
// "linkbar --show" and "linkbar --search [TEXT]" bring a docked, hidden side bar down with the
// keyboard (and the search field), and start one when none runs.
#include "XSession.h"
#include "support/DesktopBook.h"

#include <QProcess>
#include <QtTest>

using namespace xsession;
using testsupport::kDesktopAddressFile;
using testsupport::kDesktopTreeFile;

namespace {

const QByteArray kYi = "http://yi.example.com/\n";
const QByteArray kSina = "http://www.sina.com.cn\n";

// The root window's id, in decimal as xdotool takes it.
QString rootWindow()
{
    const Run r = run(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    const QRegularExpression id(QStringLiteral("Window id: (0x[0-9a-fA-F]+)"));
    return QString::number(id.match(r.out).captured(1).toULongLong(nullptr, 16));
}

bool movePointer(const QPoint& to)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())})
        .ok();
}

// A portable copy with the desktop book and an opener that notes what it is given.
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
    ProgramCopy copy(QStringLiteral(LINKBAR_EXE));
    const QString opened = copy.preparePortable(kDesktopTreeFile, kDesktopAddressFile);
    QVERIFY(!opened.isEmpty());
    const QString window = copy.startBar();
    QVERIFY2(!window.isEmpty(), "the side bar did not appear");
    const QRect start = serverGeometry(window);
    const QRect strip(start.left(), 0, 152, 5);
    const QRect shown(start.left(), 0, 152, start.height());
    const QPoint away(5, start.bottom() + 50);

    // Docked and hidden, the pointer away, another window with the keyboard.
    const auto dockAndHide = [&] {
        QVERIFY(movePointer(away));
        QVERIFY(xdotool({"windowmove", window, QString::number(start.left()),
                         QString::number(dockedTop())})
                    .ok());
        QVERIFY2(QTest::qWaitFor([&] { return serverGeometry(window) == strip; }, 10000),
                 "the docked side bar did not hide");
        QVERIFY(xdotool({"windowfocus", rootWindow()}).ok());
    };
    const auto command = [&](const QStringList& args) {
        const Run r = run(copy.exe(), args, copy.environment(), 20000);
        QVERIFY2(r.finished, "the command did not end");
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(QTest::qWaitFor([&] { return serverGeometry(window) == shown; }, 5000),
                 "the side bar did not come down to the top edge");
        QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), window, 5000);
    };

    // --show: the tree has the keyboard, and typing searches it.
    dockAndHide();
    command({"--show"});
    QVERIFY(keys({"x", "l", "Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(opened), kSina, 10000);
    QVERIFY(keys({"Escape"}));

    // --search bd: the search field holds "bd", its first match (一百度) selected.
    dockAndHide();
    command({"--search", "bd"});
    QVERIFY(keys({"Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(opened), kSina + kYi, 10000);

    // --search alone: the field as it was, its text selected, so what is typed replaces it.
    dockAndHide();
    command({"--search"});
    QVERIFY(keys({"x", "l", "Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(opened), kSina + kYi + kSina, 10000);
    QCOMPARE(copy.process().state(), QProcess::Running);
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
    const QString window = waitForWindow(QStringLiteral("^Orvane"));
    QVERIFY2(!window.isEmpty(), "--search started no side bar");
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), window, 5000);
    QVERIFY(keys({"Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(opened), kYi, 10000);

    // A second command goes to it.
    const Run again = run(copy.exe(), {"--show"}, copy.environment(), 20000);
    QVERIFY(again.ok());
    QCOMPARE(bar.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestRealShortcut)
#include "tst_realshortcut.moc"
