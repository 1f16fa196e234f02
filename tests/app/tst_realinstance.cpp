// The real program started twice in a real X server: one side bar per data folder. A second
// start on the same folder shows the running side bar and ends; a copy in another folder runs
// beside it.
#include "XSession.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using linkbar::platform::toAnsi;
using namespace xsession;

namespace {

bool movePointer(int x, int y)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)}).ok();
}

// The root window's id, in decimal as xdotool takes it.
QString rootWindow()
{
    const Run r = run(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    const QRegularExpression id(QStringLiteral("Window id: (0x[0-9a-fA-F]+)"));
    return QString::number(id.match(r.out).captured(1).toULongLong(nullptr, 16));
}

int visibleSideBars()
{
    const Run r = xdotool({"search", "--onlyvisible", "--name", "^Orvane"});
    return r.out.isEmpty() ? 0 : int(r.out.split(QLatin1Char('\n')).size());
}

// A portable copy of the program in a folder of its own, with a one-category book.
struct Copy
{
    QTemporaryDir dir;
    QString exe;
    QProcessEnvironment env;

    bool prepare()
    {
        exe = dir.filePath(QStringLiteral("linkbar"));
        env = programEnvironment(dir.filePath(QStringLiteral("home")));
        if (!dir.isValid() || !QFile::copy(QStringLiteral(LINKBAR_EXE), exe))
            return false;
        writeFile(dir.filePath(kTreeFile), "A\r\n");
        writeFile(dir.filePath(kAddressFile), "A\r\n");
        return QDir().mkpath(dir.filePath(QStringLiteral("home/Favorites")));
    }

    std::unique_ptr<QProcess> start() const
    {
        auto bar = std::make_unique<QProcess>();
        bar->setProcessEnvironment(env);
        bar->setProcessChannelMode(QProcess::ForwardedChannels);
        bar->start(exe, {});
        return bar;
    }
};

void stop(QProcess* bar)
{
    if (bar && bar->state() != QProcess::NotRunning) {
        bar->kill();
        bar->waitForFinished();
    }
}

} // namespace

class TestRealInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void secondStartShowsTheFirst();
    void copiesInTwoFoldersRunSideBySide();
    void lockOfACrashedSideBarIsTakenOver();

private:
    // Stays connected to the X server, which would otherwise reset whenever its last client
    // leaves and refuse the programs that connect meanwhile.
    QProcess m_keeper;
};

void TestRealInstance::initTestCase()
{
    m_keeper.start(QStringLiteral("xdotool"), {QStringLiteral("sleep"), QStringLiteral("3600")});
    QVERIFY(m_keeper.waitForStarted());
    QTest::qWait(500);
}

void TestRealInstance::cleanupTestCase()
{
    m_keeper.kill();
    m_keeper.waitForFinished();
}

void TestRealInstance::secondStartShowsTheFirst()
{
    Copy copy;
    QVERIFY(copy.prepare());
    auto first = copy.start();
    QVERIFY(first->waitForStarted());
    auto cleanup = qScopeGuard([&] { stop(first.get()); });
    const QString window = waitForWindow(QStringLiteral("^Orvane"));
    QVERIFY2(!window.isEmpty(), "the side bar did not appear");
    const QRect start = serverGeometry(window);

    // An unsaved change: a new category.
    QVERIFY(xdotool({"windowfocus", "--sync", window}).ok());
    QVERIFY(keys({"ctrl+f"}));

    // Docked at the top edge and hidden, the pointer away from it.
    const QPoint away(5, start.bottom() + 50);
    QVERIFY(movePointer(away.x(), away.y()));
    QVERIFY(
        xdotool({"windowmove", window, QString::number(start.left()), QString::number(dockedTop())})
            .ok());
    const QRect strip(start.left(), 0, 152, 5);
    QVERIFY2(QTest::qWaitFor([&] { return serverGeometry(window) == strip; }, 5000),
             "the docked side bar did not hide");
    // Something else has the keyboard meanwhile.
    QVERIFY(xdotool({"windowfocus", rootWindow()}).ok());

    // The second start brings it down to the top edge, at full height, with the keys, and ends.
    const QRect shown(start.left(), 0, 152, start.height());
    const Run second = run(copy.exe, {}, copy.env, 20000);
    QVERIFY2(second.finished, "the second start did not end");
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(QTest::qWaitFor([&] { return serverGeometry(window) == shown; }, 5000),
             "the running side bar did not come into view");
    QCOMPARE(visibleSideBars(), 1);
    QCOMPARE(first->state(), QProcess::Running);
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), window, 5000);
    // It stays in view although the pointer is away, long enough to be seen and reached.
    QTest::qWait(1500);
    QCOMPARE(serverGeometry(window), shown);
    // The pointer never comes: after a few seconds the side bar docks again.
    QVERIFY2(QTest::qWaitFor([&] { return serverGeometry(window) == strip; }, 10000),
             "the side bar did not hide again when the pointer did not come");

    // Brought into view again, with the pointer coming over it and leaving: it hides as soon
    // as the pointer has left.
    QVERIFY(run(copy.exe, {}, copy.env, 20000).ok());
    QVERIFY(QTest::qWaitFor([&] { return serverGeometry(window) == shown; }, 5000));
    QVERIFY(movePointer(start.left() + 75, 300));
    QTest::qWait(300);
    QVERIFY(movePointer(away.x(), away.y()));
    QVERIFY2(QTest::qWaitFor([&] { return serverGeometry(window) == strip; }, 2000),
             "the side bar did not hide when the pointer left it");

    // The first keeps its change and saves it: Exit, then Yes.
    QVERIFY(movePointer(start.left() + 75, 2));
    QVERIFY(QTest::qWaitFor([&] { return serverGeometry(window) == shown; }, 5000));
    QVERIFY(xdotool({"windowfocus", "--sync", window}).ok());
    QVERIFY(movePointer(start.left() + 1 + 5 * 25 + 12, 26 + 12));
    QTest::qWait(300);
    QVERIFY(xdotool({"click", "1"}).ok());
    const QString question = waitForWindow(QStringLiteral("^Information$"));
    QVERIFY2(!question.isEmpty(), "the save question did not appear");
    QVERIFY(xdotool({"windowfocus", "--sync", question}).ok());
    QVERIFY(keys({"Return"}));
    QVERIFY2(first->state() == QProcess::NotRunning || first->waitForFinished(20000),
             "the program did not end");
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
    const QByteArray tree = readFile(copy.dir.filePath(kTreeFile));
    QVERIFY2(tree.contains(toAnsi(QStringLiteral("A\r\n"))) &&
                 tree.contains(toAnsi(QStringLiteral("新建分类\r\n"))),
             tree.constData());
    // The lock is gone with its owner: the next start runs a side bar again.
    QVERIFY(!QFile::exists(copy.dir.filePath(QStringLiteral("linkbar.lock"))));
}

void TestRealInstance::copiesInTwoFoldersRunSideBySide()
{
    Copy one;
    Copy two;
    QVERIFY(one.prepare());
    QVERIFY(two.prepare());
    auto first = one.start();
    auto second = two.start();
    auto cleanup = qScopeGuard([&] {
        stop(first.get());
        stop(second.get());
    });
    QVERIFY2(QTest::qWaitFor([] { return visibleSideBars() == 2; }, 30000),
             "two copies did not show two side bars");
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(second->state(), QProcess::Running);
}

void TestRealInstance::lockOfACrashedSideBarIsTakenOver()
{
    Copy copy;
    QVERIFY(copy.prepare());
    auto crashed = copy.start();
    auto cleanup = qScopeGuard([&] { stop(crashed.get()); });
    QVERIFY2(QTest::qWaitFor([] { return visibleSideBars() == 1; }, 30000),
             "the side bar did not appear");
    crashed->kill(); // no chance to remove its lock or its socket
    QVERIFY(crashed->waitForFinished());
    QVERIFY(QFile::exists(copy.dir.filePath(QStringLiteral("linkbar.lock"))));
    QTRY_COMPARE_WITH_TIMEOUT(visibleSideBars(), 0, 5000);

    auto next = copy.start();
    auto cleanupNext = qScopeGuard([&] { stop(next.get()); });
    QVERIFY2(QTest::qWaitFor([] { return visibleSideBars() == 1; }, 30000),
             "a start after a crash showed no side bar");
    QCOMPARE(next->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestRealInstance)
#include "tst_realinstance.moc"
