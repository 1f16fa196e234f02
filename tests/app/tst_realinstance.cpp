// The real program started twice in a real X server: one side bar per data folder. A second
// start on the same folder shows the running side bar and ends; a copy in another folder runs
// beside it; a holder that cannot answer is named in a box.
#include "XSession.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <signal.h>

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
        // The lock and the socket go to the runtime folder, a private one for each copy here.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
        if (!dir.isValid() || !QFile::copy(QStringLiteral(LINKBAR_EXE), exe) ||
            !QDir().mkpath(dir.filePath(QStringLiteral("run"))) ||
            !QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner))
            return false;
        testsupport::writeDataFiles(dir.path(), "A\r\n", "A\r\n");
        return QDir().mkpath(dir.filePath(QStringLiteral("home/Favorites")));
    }

    // The lock files in the runtime folder.
    QStringList locks() const
    {
        const QDir run(dir.filePath(QStringLiteral("run")));
        QStringList paths;
        for (const QString& name : run.entryList({QStringLiteral("*.lock")}, QDir::Files))
            paths << run.filePath(name);
        return paths;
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
    void secondStartShowsTheFirst();
    void copiesInTwoFoldersRunSideBySide();
    void lockOfACrashedSideBarIsTakenOver();
    void frozenHolderIsNamedInABox();
    void unreadableLockOfNoOneIsTakenOverOnYes();
    void exportBesideARunningSideBar();
    void failedImportOutlivesTheStartThatAsked();
};

void TestRealInstance::secondStartShowsTheFirst()
{
    Copy copy;
    QVERIFY(copy.prepare());
    auto first = copy.start();
    QVERIFY(first->waitForStarted());
    auto cleanup = qScopeGuard([&] { stop(first.get()); });
    const QString window = waitForWindowOf(*first, QStringLiteral("^Orvane"));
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
    QVERIFY(movePointer(exitButton(shown).x(), exitButton(shown).y()));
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
    // The lock is gone with its owner: the next start runs a side bar again. The data folder
    // holds none.
    QCOMPARE(copy.locks(), QStringList());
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
    QCOMPARE(copy.locks().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(visibleSideBars(), 0, 5000);

    auto next = copy.start();
    auto cleanupNext = qScopeGuard([&] { stop(next.get()); });
    QVERIFY2(QTest::qWaitFor([] { return visibleSideBars() == 1; }, 30000),
             "a start after a crash showed no side bar");
    QCOMPARE(next->state(), QProcess::Running);
}

// A side bar stopped (SIGSTOP) holds its folder but cannot answer: a second start says so in a
// box that offers nothing but OK, ends with status 1, and the first runs on once continued.
void TestRealInstance::frozenHolderIsNamedInABox()
{
    Copy copy;
    QVERIFY(copy.prepare());
    auto first = copy.start();
    auto cleanup = qScopeGuard([&] {
        ::kill(pid_t(first->processId()), SIGCONT);
        stop(first.get());
    });
    QVERIFY2(QTest::qWaitFor([] { return visibleSideBars() == 1; }, 30000),
             "the side bar did not appear");
    QCOMPARE(::kill(pid_t(first->processId()), SIGSTOP), 0);

    auto second = copy.start();
    auto cleanupSecond = qScopeGuard([&] { stop(second.get()); });
    // The second start's only window is the box: a notice with the program's title, not a
    // question.
    QString box;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const Run r = xdotool({"search", "--onlyvisible", "--pid",
                                            QString::number(second->processId())});
                     box = r.out.isEmpty() ? QString() : r.out.split(QLatin1Char('\n')).last();
                     return !box.isEmpty();
                 },
                 30000),
             "no box named the frozen holder");
    QCOMPARE(xdotool({"getwindowname", box}).out.trimmed(), QStringLiteral("linkbar"));
    QVERIFY(activate(box));
    QVERIFY(keys({"Return"}));
    QVERIFY2(second->state() == QProcess::NotRunning || second->waitForFinished(20000),
             "the second start did not end");
    QCOMPARE(second->exitCode(), 1);

    QCOMPARE(::kill(pid_t(first->processId()), SIGCONT), 0);
    QTest::qWait(300);
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(visibleSideBars(), 1);
}

// A lock the program cannot read, which no process holds (an empty file, as a crash while it
// was made leaves it): the box asks whether to start anyway, and Yes does.
void TestRealInstance::unreadableLockOfNoOneIsTakenOverOnYes()
{
    Copy copy;
    QVERIFY(copy.prepare());
    // The lock's name is found from a first run.
    auto first = copy.start();
    QVERIFY2(QTest::qWaitFor([] { return visibleSideBars() == 1; }, 30000),
             "the side bar did not appear");
    stop(first.get());
    QTRY_COMPARE_WITH_TIMEOUT(visibleSideBars(), 0, 5000);
    const QStringList locks = copy.locks();
    QCOMPARE(locks.size(), 1);
    writeFile(locks.first(), "");

    auto next = copy.start();
    auto cleanup = qScopeGuard([&] { stop(next.get()); });
    const QString question = waitForWindow(QStringLiteral("^Information$"), 30000);
    QVERIFY2(!question.isEmpty(), "no question about the unreadable lock");
    QCOMPARE(visibleSideBars(), 0);
    QVERIFY(xdotool({"windowfocus", "--sync", question}).ok());
    QVERIFY(keys({"Return"}));
    QVERIFY2(QTest::qWaitFor([] { return visibleSideBars() == 1; }, 30000),
             "Yes did not start the side bar");
    QCOMPARE(next->state(), QProcess::Running);
}

void TestRealInstance::exportBesideARunningSideBar()
{
    // What looks like a save cut off, beside a side bar that may be saving right now: an export
    // reads the files as they are and leaves the save alone. Once the side bar is gone, the
    // next export finishes it.
    Copy copy;
    QVERIFY(copy.prepare());
    auto bar = copy.start();
    auto cleanup = qScopeGuard([&] { stop(bar.get()); });
    QVERIFY2(QTest::qWaitFor([] { return visibleSideBars() == 1; }, 30000),
             "the side bar did not appear");
    const QByteArray tree = "B\r\n";
    const QByteArray addresses = "B\r\n";
    writeFile(copy.dir.filePath(QStringLiteral("eadress.ead.new")), tree);
    writeFile(copy.dir.filePath(QStringLiteral("urlmail.ead.new")), addresses);
    const QByteArray journal =
        "linkbar commit\n" + QByteArray::number(tree.size()) + "\teadress.ead.new\teadress.ead\n" +
        QByteArray::number(addresses.size()) + "\turlmail.ead.new\turlmail.ead\nend\n";
    writeFile(copy.dir.filePath(QStringLiteral("eadress.ead.journal")), journal);

    const QString html = copy.dir.filePath(QStringLiteral("book.html"));
    const Run beside = run(copy.exe, {"--export-html", html}, copy.env, 20000);
    QVERIFY(beside.finished);
    QCOMPARE(beside.exitCode, 0);
    QVERIFY(readFile(html).contains("<H3>A</H3>"));
    QCOMPARE(readFile(copy.dir.filePath(kTreeFile)), QByteArray("A\r\n"));
    QCOMPARE(readFile(copy.dir.filePath(QStringLiteral("eadress.ead.journal"))), journal);
    QCOMPARE(readFile(copy.dir.filePath(QStringLiteral("urlmail.ead.new"))), addresses);

    stop(bar.get());
    const Run alone = run(copy.exe, {"--export-html", html}, copy.env, 20000);
    QVERIFY(alone.finished);
    QCOMPARE(alone.exitCode, 0);
    QVERIFY(readFile(html).contains("<H3>B</H3>"));
    QCOMPARE(readFile(copy.dir.filePath(kTreeFile)), tree);
    QVERIFY(!QFile::exists(copy.dir.filePath(QStringLiteral("eadress.ead.journal"))));
}

// An import handed to the side bar fails (the address lines fall short of the nodes, so no
// category can be added) and says so in a box. The start that asked is ended while the box is
// open; dismissing the box leaves the side bar running, still answering later starts.
void TestRealInstance::failedImportOutlivesTheStartThatAsked()
{
    Copy copy;
    QVERIFY(copy.prepare());
    testsupport::writeDataFiles(copy.dir.path(), "A\r\n\ta1\r\n\ta2\r\n", "A\r\nhttp://a1\r\n");
    const QString html = copy.dir.filePath(QStringLiteral("bm.html"));
    writeFile(html, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                    "<DT><A HREF=\"http://example.org/\">Example</A>\n</DL><p>\n");
    auto bar = copy.start();
    auto cleanup = qScopeGuard([&] { stop(bar.get()); });
    QTRY_COMPARE_WITH_TIMEOUT(visibleSideBars(), 1, 30000);

    QProcess asking;
    asking.setProcessEnvironment(copy.env);
    asking.start(copy.exe, {QStringLiteral("--import"), html});
    QVERIFY(asking.waitForStarted());
    auto cleanupAsking = qScopeGuard([&] { stop(&asking); });
    const QString box = waitForWindow(QStringLiteral("^linkbar$"), 30000);
    QVERIFY2(!box.isEmpty(), "no box about the failed import");
    // The start that asked is gone while the box is open (it has its answer, or is ended).
    if (asking.state() != QProcess::NotRunning) {
        asking.kill();
        QVERIFY(asking.waitForFinished());
    }
    QVERIFY(activate(box));
    QVERIFY(keys({"Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(xdotool({"search", "--onlyvisible", "--name", "^linkbar$"}).out,
                              QString(), 10000);
    QTest::qWait(500);
    QCOMPARE(bar->state(), QProcess::Running);
    const Run next = run(copy.exe, {}, copy.env, 20000);
    QVERIFY2(next.finished, "the next start did not end");
    QCOMPARE(next.exitCode, 0);
    QCOMPARE(bar->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestRealInstance)
#include "tst_realinstance.moc"
