// One side bar per data folder: the lock and the socket in the user's runtime folder, and what a
// start does when the lock is held by something it cannot hand over to. Each row leaves a lock
// file as something else would, starts, and answers the box.
#include "app/SingleInstance.h"
#include "support/ScriptedMessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

using linkbar::app::SingleInstance;
using linkbar::ui::MessageBoxes;
using testsupport::ScriptedMessageBoxes;

Q_DECLARE_METATYPE(SingleInstance::Role)
Q_DECLARE_METATYPE(MessageBoxes::Answer)

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void lockAndSocketStayOutOfTheDataFolder();
    void lockHeldByWhatCannotAnswer_data();
    void lockHeldByWhatCannotAnswer();
    void startsThatMisbehave_data();
    void startsThatMisbehave();
    void importAnsweredOnceDone_data();
    void importAnsweredOnceDone();

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QTemporaryDir> m_data;
};

namespace {

// A later start's socket, connected or connecting to the side bar of `dataFolder`.
std::unique_ptr<QLocalSocket> connectTo(const QString& dataFolder, const QString& runtimeFolder)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(SingleInstance::serverName(dataFolder, runtimeFolder));
    return socket;
}

// Sends a request to the side bar, which runs in this process, and answers its reply line.
QByteArray ask(const QString& dataFolder, const QString& runtimeFolder, const QByteArray& request)
{
    const std::unique_ptr<QLocalSocket> socket = connectTo(dataFolder, runtimeFolder);
    if (!QTest::qWaitFor([&] { return socket->state() == QLocalSocket::ConnectedState; }, 5000))
        return "(not connected)";
    socket->write(request);
    if (!QTest::qWaitFor([&] { return socket->canReadLine(); }, 5000))
        return "(no reply)";
    return socket->readLine();
}

// The starts the side bar holds connected.
int held(const SingleInstance& bar)
{
    const QList<QLocalSocket*> sockets = bar.findChildren<QLocalSocket*>();
    return int(std::count_if(sockets.begin(), sockets.end(), [](const QLocalSocket* socket) {
        return socket->state() == QLocalSocket::ConnectedState;
    }));
}

} // namespace

void TestSingleInstance::init()
{
    m_runtime = std::make_unique<QTemporaryDir>(); // made private (0700), as the system makes it
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid() && m_data->isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    // A thousand starts at once need a thousand files open.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        (void)::setrlimit(RLIMIT_NOFILE, &files);
    }
}

void TestSingleInstance::lockAndSocketStayOutOfTheDataFolder()
{
    // The same folder reached through a link has the same lock.
    const QString link = m_runtime->filePath(QStringLiteral("data-link"));
    QVERIFY(QFile::link(m_data->path(), link));
    QCOMPARE(SingleInstance::lockName(link, m_runtime->path()),
             SingleInstance::lockName(m_data->path(), m_runtime->path()));
    QVERIFY(SingleInstance::lockName(m_data->path(), m_runtime->path()) !=
            SingleInstance::lockName(m_runtime->path(), m_runtime->path()));

    SingleInstance first(m_data->path());
    QCOMPARE(first.start(), SingleInstance::Role::First);
    QVERIFY(QFile::exists(SingleInstance::lockName(m_data->path(), m_runtime->path())));
    QVERIFY(QFile::exists(SingleInstance::serverName(m_data->path(), m_runtime->path())));
    QCOMPARE(QDir(m_data->path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

void TestSingleInstance::lockHeldByWhatCannotAnswer_data()
{
    QTest::addColumn<QByteArray>("lock"); // the lock file's bytes; "<live>": a live holder
    QTest::addColumn<bool>("held");       // something keeps the system's lock on the file
    QTest::addColumn<MessageBoxes::Answer>("answer");
    QTest::addColumn<QString>("box"); // what was shown, in part; "" for no box
    QTest::addColumn<SingleInstance::Role>("role");

    using A = MessageBoxes::Answer;
    using R = SingleInstance::Role;
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    // clang-format off
    QTest::newRow("a holder that ended: taken over without a box")
        << QByteArray("999999\nlinkbar\n" + host + "\n") << false << A::No << "" << R::First;
    QTest::newRow("empty lock, no holder: start anyway, Yes")
        << QByteArray() << false << A::Yes << "question: 数据文件夹\n" << R::First;
    QTest::newRow("empty lock, no holder: start anyway, No")
        << QByteArray() << false << A::No << "仍然启动吗?" << R::Busy;
    QTest::newRow("garbage lock, no holder: start anyway, Yes")
        << QByteArray("\x01\xff garbage") << false << A::Yes << "的内容无法识别" << R::First;
    QTest::newRow("garbage lock still held: no start")
        << QByteArray("garbage") << true << A::Yes << "notice: 数据文件夹\n" << R::Busy;
    QTest::newRow("another computer's lock: no start")
        << QByteArray("4242\nlinkbar\nsomewhere-else\n") << false << A::Yes
        << "notice: 数据文件夹\n%1\n已被另一台计算机 somewhere-else 上的侧栏(进程 4242)锁定" << R::Busy;
    QTest::newRow("a live holder that does not answer: no start")
        << QByteArray("<live>") << true << A::Yes << "notice: 另一个侧栏(进程 %2)正在使用数据文件夹\n%1\n但它没有响应。" << R::Busy;
    // clang-format on
}

void TestSingleInstance::lockHeldByWhatCannotAnswer()
{
    QFETCH(QByteArray, lock);
    QFETCH(bool, held);
    QFETCH(MessageBoxes::Answer, answer);
    QFETCH(QString, box);
    QFETCH(SingleInstance::Role, role);

    const QString lockPath = SingleInstance::lockName(m_data->path(), m_runtime->path());
    // A live side bar of this computer that listens to no one: this process holds the lock.
    QLockFile live(lockPath);
    int fd = -1;
    if (lock == "<live>") {
        QVERIFY(live.tryLock(0));
    } else {
        QFile file(lockPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(lock), lock.size());
        file.close();
        if (held) {
            fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0);
        }
    }
    auto release = qScopeGuard([fd] {
        if (fd >= 0)
            ::close(fd);
    });

    ScriptedMessageBoxes boxes;
    boxes.answers << answer;
    SingleInstance instance(m_data->path());
    SingleInstance::Role got = instance.start();
    if (got == SingleInstance::Role::Busy)
        got = instance.askWhenBusy(boxes);
    QCOMPARE(got, role);
    if (box.isEmpty()) {
        QCOMPARE(boxes.shown, QStringList());
    } else {
        QCOMPARE(boxes.shown.size(), 1);
        const QString expected =
            box.arg(QDir::toNativeSeparators(m_data->path()), QString::number(getpid()));
        QVERIFY2(boxes.shown.first().contains(expected), qPrintable(boxes.shown.first()));
        // Start anyway is offered only when the holder is shown to be gone.
        QCOMPARE(boxes.shown.first().startsWith(QStringLiteral("question: ")),
                 !held && !lock.contains("somewhere-else"));
    }
    if (role == SingleInstance::Role::First) {
        // The lock is this process's now.
        qint64 pid = 0;
        QString hostName;
        QString application;
        QVERIFY(QLockFile(lockPath).getLockInfo(&pid, &hostName, &application));
        QCOMPARE(pid, qint64(getpid()));
    } else if (lock != "<live>") {
        QCOMPARE(QFile(lockPath).size(), qint64(lock.size())); // left as it was
    }
}

// Starts that connect and then misbehave, many at a time: each is dropped within a bounded time,
// the side bar never holds more than a few at once, and a proper start among them is answered.
void TestSingleInstance::startsThatMisbehave_data()
{
    QTest::addColumn<QByteArray>("sent"); // by each
    QTest::addColumn<int>("starts");
    QTest::addColumn<bool>("leave"); // each closes its end after sending

    QTest::newRow("never sends") << QByteArray() << 1 << false;
    QTest::newRow("closes in the middle of a line") << QByteArray("sho") << 1 << true;
    QTest::newRow("half a line, then waits") << QByteArray("import abc") << 1 << false;
    QTest::newRow("garbage") << QByteArray("\x00\x01\xff\xfe garbage\n", 13) << 1 << false;
    QTest::newRow("an unknown request") << QByteArray("quit\n") << 1 << false;
    QTest::newRow("an import with no importer")
        << SingleInstance::importRequest("/x") << 1 << false;
    QTest::newRow("an over-long line")
        << QByteArray(SingleInstance::kLongestRequest * 4, 'x') << 1 << false;
    QTest::newRow("an over-long line with its end")
        << QByteArray(SingleInstance::kLongestRequest * 2, 'x') + '\n'
        << 1 << false;
    QTest::newRow("a thousand that never send") << QByteArray() << 1000 << false;
    QTest::newRow("a thousand that close in the middle") << QByteArray("show") << 1000 << true;
}

void TestSingleInstance::startsThatMisbehave()
{
    QFETCH(QByteArray, sent);
    QFETCH(int, starts);
    QFETCH(bool, leave);

    SingleInstance bar(m_data->path());
    QCOMPARE(bar.start(), SingleInstance::Role::First);
    QSignalSpy shown(&bar, &SingleInstance::showRequested);
    std::vector<std::unique_ptr<QLocalSocket>> sockets;
    for (int i = 0; i < starts; ++i) {
        sockets.push_back(connectTo(m_data->path(), m_runtime->path()));
        if (!sent.isEmpty())
            sockets.back()->write(sent);
        if (leave) {
            sockets.back()->flush();
            sockets.back()->abort();
        }
        // The side bar keeps up with them, and never holds many at once.
        QCoreApplication::processEvents();
        QVERIFY(held(bar) <= SingleInstance::kMostWaiting);
    }
    QTest::qWait(50);
    QVERIFY(held(bar) <= SingleInstance::kMostWaiting);

    // A proper start is answered at once, whatever still waits.
    QCOMPARE(ask(m_data->path(), m_runtime->path(), "show\n"), QByteArray("ok\n"));
    QTRY_COMPARE(shown.size(), 1);

    // Every one of them is let go in the end, and nothing it sent was taken as a request.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(sockets.begin(), sockets.end(),
                                         [](const std::unique_ptr<QLocalSocket>& socket) {
                                             return socket->state() ==
                                                    QLocalSocket::UnconnectedState;
                                         }),
                             SingleInstance::kRequestMs * 3);
    QTRY_COMPARE(held(bar), 0);
    QCOMPARE(shown.size(), 1);
    for (const std::unique_ptr<QLocalSocket>& socket : sockets)
        QCOMPARE(socket->bytesAvailable(), qint64(0));
    QCOMPARE(ask(m_data->path(), m_runtime->path(), "show\n"), QByteArray("ok\n"));
}

// An import is taken and done after the socket's handler has returned; its answer goes to the
// start that asked, or nowhere once that start has gone (its socket with it).
void TestSingleInstance::importAnsweredOnceDone_data()
{
    QTest::addColumn<bool>("leave"); // the start that asked goes before the answer
    QTest::newRow("the start waits for the answer") << false;
    QTest::newRow("the start goes before the answer") << true;
}

void TestSingleInstance::importAnsweredOnceDone()
{
    QFETCH(bool, leave);
    SingleInstance bar(m_data->path());
    QCOMPARE(bar.start(), SingleInstance::Role::First);
    QStringList asked;
    SingleInstance::Answer answer;
    bar.importOnRequest([&](const QString& path, SingleInstance::Answer a) {
        asked << path;
        answer = std::move(a);
    });
    const std::unique_ptr<QLocalSocket> asking = connectTo(m_data->path(), m_runtime->path());
    QTRY_COMPARE(asking->state(), QLocalSocket::ConnectedState);
    const QString path = m_data->filePath(QStringLiteral("书签.html"));
    asking->write(SingleInstance::importRequest(path));
    QTRY_COMPARE(asked, QStringList{path});
    if (leave) {
        asking->abort();
        // The side bar's end of it goes.
        QTRY_COMPARE(bar.findChildren<QLocalSocket*>().size(), qsizetype(0));
    }
    answer("failed no\ncategory");
    if (!leave) {
        QTRY_VERIFY(asking->canReadLine());
        QCOMPARE(asking->readLine(), QByteArray("failed no category\n"));
        QTRY_COMPARE(asking->state(), QLocalSocket::UnconnectedState);
    }
    QCOMPARE(ask(m_data->path(), m_runtime->path(), "show\n"), QByteArray("ok\n"));
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
