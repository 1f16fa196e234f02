// The real program in a real X server, ended without the close question: by kill -9 at random
// moments of an editing session, by SIGTERM, and by kill -9 after adding an entry. Every change
// made more than a second before the end is in the recovery file, the data files are never
// touched, and the next start offers the changes back.
#include "XSession.h"
#include "platform/DataFolder.h"
#include "platform/TextCodec.h"
#include "storage/RecoveryFile.h"
#include "support/SmallBook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <csignal>

using linkbar::platform::toAnsi;
using linkbar::storage::RecoveryFile;
using namespace xsession;

namespace {

// Ctrl+F's new category.
const QByteArray kNewCategory = toAnsi(QStringLiteral("新建分类"));

// Whether the window has the keyboard focus within `ms`.
bool focusedWithin(const QString& window, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (focusedWindow() != window) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(100);
    }
    return true;
}

bool type(const QString& text)
{
    const bool ok = xdotool({"type", "--delay", "100", text}).ok();
    settle();
    return ok;
}

// A portable copy on the small book, its state folder (where the recovery file lives) in its
// own folder.
struct Bar
{
    Bar() : copy(QStringLiteral(LINKBAR_EXE))
    {
        writeFile(copy.filePath(QStringLiteral(".portable")), {});
        testsupport::writeDataFiles(copy.path(), testsupport::kSmallTreeFile,
                                    testsupport::kSmallAddressFile);
        copy.environment().insert(QStringLiteral("XDG_STATE_HOME"),
                                  copy.filePath(QStringLiteral("state")));
        // Qt's own look: a desktop's theme orders the buttons of a box its own way.
        copy.environment().insert(QStringLiteral("QT_QPA_PLATFORMTHEME"),
                                  QStringLiteral("generic"));
    }

    QString recoveryFile() const
    {
        return RecoveryFile::pathFor(copy.filePath(QStringLiteral("state/linkbar")), copy.path());
    }
    bool dataFilesAsLoaded() const
    {
        return readFile(copy.filePath(kTreeFile)) == testsupport::kSmallTreeFile &&
               readFile(copy.filePath(kAddressFile)) == testsupport::kSmallAddressFile;
    }
    // The tree file the recovery file holds, or "<none>".
    QByteArray recoveredTree() const
    {
        RecoveryFile::Contents contents;
        const QString folder = linkbar::platform::canonicalDataFolder(copy.path());
        if (!RecoveryFile::read(recoveryFile(), folder, contents))
            return "<none>";
        return contents.treeFile;
    }
    // Starts the program and waits for the side bar with the keys.
    QString startWithKeys()
    {
        const QString window = copy.startBar();
        if (window.isEmpty() || !activate(window) || !focusedWithin(window, 5000))
            return QString();
        return window;
    }
    // Ends the program with kill -9.
    bool kill()
    {
        copy.process().kill();
        return copy.process().waitForFinished(10000);
    }

    ProgramCopy copy;
};

// Answers the next question box with Enter (its default button).
bool answerDefault()
{
    const QString box = waitForWindow(QStringLiteral("^Information$"));
    return !box.isEmpty() && focusedWithin(box, 5000) && keys({"Return"});
}

// Exit, then Yes to the save question; true when the program then ended by itself.
bool exitWithYes(Bar& bar, const QString& window)
{
    const QRect placed = serverGeometry(window);
    // The pointer leaves where an earlier test left it first: xdotool waits for ever for a move
    // to where the pointer already stands.
    if (!xdotool({"mousemove", QString::number(placed.center().x()),
                  QString::number(placed.center().y())})
             .ok() ||
        !clickAt(exitButton(placed)).ok() || !answerDefault())
        return false;
    QProcess& p = bar.copy.process();
    return (p.state() == QProcess::NotRunning || p.waitForFinished(20000)) &&
           p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class TestRealRecovery : public QObject
{
    Q_OBJECT

private slots:
    void killAtRandomMoments();
    void sigtermKeepsTheChanges();
    void addEntryKillAndRecover();
};

void TestRealRecovery::killAtRandomMoments()
{
    // Each round adds categories with Ctrl+F, one about every 0.3 s, and kills the program at a
    // random moment. A change made more than a second before the kill is in the recovery file.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    constexpr int kRounds = 4;
    int made = 0;
    int recovered = 0;
    int dueBeforeKill = 0;
    for (int round = 0; round < kRounds; ++round) {
        Bar bar;
        QVERIFY(bar.copy.isValid());
        QVERIFY2(!bar.startWithKeys().isEmpty(), "the side bar did not appear");
        QElapsedTimer clock;
        clock.start();
        const qint64 killAt = 1200 + qint64(random.bounded(3000));
        QList<qint64> changes; // when each key had reached the X server
        while (clock.elapsed() < killAt) {
            QVERIFY(xdotool({"key", "ctrl+f"}).ok());
            changes << clock.elapsed();
            QTest::qWait(int(std::min<qint64>(250 + random.bounded(100),
                                              std::max<qint64>(0, killAt - clock.elapsed()))));
        }
        const qint64 killedAt = clock.elapsed();
        QVERIFY(bar.kill());
        QVERIFY(bar.dataFilesAsLoaded());
        const int due = int(std::count_if(changes.begin(), changes.end(),
                                          [&](qint64 at) { return at < killedAt - 1000; }));
        const QByteArray tree = bar.recoveredTree();
        const int inFile = tree == "<none>" ? 0 : int(tree.count(kNewCategory + "\r\n"));
        QVERIFY2(inFile >= due && inFile <= changes.size(),
                 qPrintable(QStringLiteral("seed %1 round %2: %3 changes, %4 due, %5 recovered")
                                .arg(seed)
                                .arg(round)
                                .arg(changes.size())
                                .arg(due)
                                .arg(inFile)));
        made += int(changes.size());
        dueBeforeKill += due;
        recovered += inFile;
    }
    qInfo("kill -9 at random moments (seed %u): %d kills, %d changes made, %d made over a second "
          "before the kill, %d recovered, %d lost (all within the last second)",
          seed, kRounds, made, dueBeforeKill, recovered, made - recovered);
}

void TestRealRecovery::sigtermKeepsTheChanges()
{
    Bar bar;
    QVERIFY(bar.copy.isValid());
    QString window = bar.startWithKeys();
    QVERIFY2(!window.isEmpty(), "the side bar did not appear");
    // A change, and SIGTERM at once: the recovery file is brought up to date first, and the
    // program ends by itself without a question.
    QVERIFY(keys({"ctrl+f"}));
    QProcess& p = bar.copy.process();
    QCOMPARE(::kill(pid_t(p.processId()), SIGTERM), 0);
    QVERIFY2(p.waitForFinished(10000), "the program did not end on SIGTERM");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(bar.dataFilesAsLoaded());
    QVERIFY(bar.recoveredTree().endsWith(kNewCategory + "\r\n"));

    // The next start offers it; Yes (the default) and then Yes at the close writes it.
    QVERIFY(bar.copy.start());
    QVERIFY2(answerDefault(), "the recovery question did not appear");
    window = waitForWindow(QStringLiteral("^Orvane"));
    QVERIFY2(!window.isEmpty(), "the side bar did not appear");
    QVERIFY(QFileInfo::exists(bar.recoveryFile()));
    QVERIFY(exitWithYes(bar, window));
    QCOMPARE(readFile(bar.copy.filePath(kTreeFile)), toAnsi(QStringLiteral("IE收藏夹\r\n")) +
                                                         testsupport::kSmallTreeFile +
                                                         kNewCategory + "\r\n");
    QVERIFY(!QFileInfo::exists(bar.recoveryFile()));
}

void TestRealRecovery::addEntryKillAndRecover()
{
    Bar bar;
    QVERIFY(bar.copy.isValid());
    QString window = bar.startWithKeys();
    QVERIFY2(!window.isEmpty(), "the side bar did not appear");

    // A new category, and an entry in it through the Add dialog.
    QVERIFY(keys({"ctrl+f", "ctrl+a"}));
    const QString add = waitForWindow(QStringLiteral("^添加$"));
    QVERIFY2(!add.isEmpty(), "the Add dialog did not appear");
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), add, 5000);
    QVERIFY(type(QStringLiteral("Baidu")));
    QVERIFY(keys({"Tab"})); // selects the "http://" prefix: typing replaces it
    QVERIFY(type(QStringLiteral("http://www.baidu.com/")));
    QVERIFY(keys({"Return"}));
    QTRY_VERIFY_WITH_TIMEOUT(waitForWindow(QStringLiteral("^添加$"), 0).isEmpty(), 10000);

    // More than a second later, kill -9.
    QTest::qWait(1500);
    QVERIFY(bar.kill());
    QVERIFY(bar.dataFilesAsLoaded());

    // The next start asks; Enter answers Yes, the entry is back, and Yes at the close saves it.
    QVERIFY(bar.copy.start());
    QVERIFY2(answerDefault(), "the recovery question did not appear");
    window = waitForWindow(QStringLiteral("^Orvane"));
    QVERIFY2(!window.isEmpty(), "the side bar did not appear");
    QVERIFY(exitWithYes(bar, window));
    const QByteArray tree = readFile(bar.copy.filePath(kTreeFile));
    const QByteArray addresses = readFile(bar.copy.filePath(kAddressFile));
    QVERIFY2(tree.endsWith(kNewCategory + "\r\n\tBaidu\r\n"), tree.constData());
    QVERIFY2(addresses.endsWith(kNewCategory + "\r\nhttp://www.baidu.com/\r\n"),
             addresses.constData());
    QVERIFY(!QFileInfo::exists(bar.recoveryFile()));
}

QTEST_GUILESS_MAIN(TestRealRecovery)
#include "tst_realrecovery.moc"
