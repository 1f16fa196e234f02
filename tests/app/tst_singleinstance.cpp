// One side bar per data folder: the lock and the socket in the user's runtime folder, and what a
// start does when the lock is held by something it cannot hand over to. Each row leaves a lock
// file as something else would, starts, and answers the box.
#include "app/SingleInstance.h"
#include "support/ScriptedMessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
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

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QTemporaryDir> m_data;
};

void TestSingleInstance::init()
{
    m_runtime = std::make_unique<QTemporaryDir>(); // made private (0700), as the system makes it
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid() && m_data->isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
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

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
