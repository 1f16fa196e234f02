// Where the lock and the socket live: the user's private runtime folder, or a private folder
// under the cache when there is none; never a folder others may enter.
#include "platform/RuntimeFolder.h"
#include "platform/linux/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace linkbar;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

void makeFolder(const QString& path, mode_t mode)
{
    if (!QDir().mkpath(path) || ::chmod(QFile::encodeName(path).constData(), mode) != 0)
        qFatal("cannot make the fixture folder %s", qPrintable(path));
}

} // namespace

class TestRuntimeFolder : public QObject
{
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void lockHolders();
};

void TestRuntimeFolder::choice_data()
{
    // Paths below a fresh temporary folder "$": "run" and "cache" and "home" are made as the row
    // says before the choice.
    QTest::addColumn<QString>("runtime");      // $XDG_RUNTIME_DIR as set; "" for unset
    QTest::addColumn<int>("runtimeMode");      // 0: not made
    QTest::addColumn<QString>("cache");        // $XDG_CACHE_HOME; "" for unset
    QTest::addColumn<int>("cacheLinkbarMode"); // "linkbar" in the cache made first; 0: not
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("the private runtime folder")          << "$/run" << 0700 << "$/cache" << 0 << "$/run";
    QTest::newRow("unset: under the cache")              << ""      << 0    << "$/cache" << 0 << "$/cache/linkbar";
    QTest::newRow("unset, no cache variable: ~/.cache")  << ""      << 0    << ""        << 0 << "$/home/.cache/linkbar";
    QTest::newRow("runtime folder others may enter")     << "$/run" << 0755 << "$/cache" << 0 << "$/cache/linkbar";
    QTest::newRow("runtime folder missing")              << "$/run" << 0    << "$/cache" << 0 << "$/cache/linkbar";
    QTest::newRow("relative runtime folder")             << "run"   << 0    << "$/cache" << 0 << "$/cache/linkbar";
    QTest::newRow("runtime folder is a link")            << "$/link" << 0700 << "$/cache" << 0 << "$/cache/linkbar";
    QTest::newRow("cache folder of ours made private")   << ""      << 0    << "$/cache" << 0755 << "$/cache/linkbar";
    QTest::newRow("cache folder is a link: none")        << ""      << 0    << "$/cache" << -1 << "";
    // clang-format on
}

void TestRuntimeFolder::choice()
{
    QFETCH(QString, runtime);
    QFETCH(int, runtimeMode);
    QFETCH(QString, cache);
    QFETCH(int, cacheLinkbarMode);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString base = dir.path();
    const auto at = [&base](QString path) { return path.replace(QLatin1String("$"), base); };
    if (runtimeMode != 0)
        makeFolder(base + "/run", mode_t(runtimeMode));
    QVERIFY(QFile::link(base + "/run", base + "/link"));
    if (cacheLinkbarMode > 0)
        makeFolder(base + "/cache/linkbar", mode_t(cacheLinkbarMode));
    if (cacheLinkbarMode < 0) {
        makeFolder(base + "/elsewhere", 0700);
        makeFolder(base + "/cache", 0755);
        QVERIFY(QFile::link(base + "/elsewhere", base + "/cache/linkbar"));
    }

    const QString folder = platform::runtimeFolderFor(at(runtime), at(cache), base + "/home");
    QCOMPARE(folder, at(expected));
    if (!folder.isEmpty()) {
        QCOMPARE(modeOf(folder) & 077, mode_t(0));
    }
    if (cacheLinkbarMode < 0)
        QCOMPARE(modeOf(base + "/elsewhere"), mode_t(0700));
}

// A lock file is held while a process keeps its lock on it, and let go when it closes it.
void TestRuntimeFolder::lockHolders()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.lock");
    QVERIFY(!platform::lockFileUnheld(path)); // none there: nothing to judge

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("garbage");
    file.close();
    QVERIFY(platform::lockFileUnheld(path));

    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    QVERIFY(!platform::lockFileUnheld(path));
    ::close(fd);
    QVERIFY(platform::lockFileUnheld(path));

    // A link is never judged for the file it leads to.
    QVERIFY(QFile::link(path, dir.filePath("link.lock")));
    QVERIFY(!platform::lockFileUnheld(dir.filePath("link.lock")));
}

QTEST_GUILESS_MAIN(TestRuntimeFolder)
#include "tst_runtimefolder.moc"
