#include "storage/Backup.h"
#include "support/DataFileNames.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"
#include "support/ReadOnlyFolder.h"
#include "support/VerifyOk.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace linkbar;
using namespace linkbar::storage;
using namespace testsupport;

class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void copiesTwice();
    void failures_data();
    void failures();
    void readOnlyFolder();
    void throughLinks_data();
    void throughLinks();
};

void TestBackup::copiesTwice()
{
    QTemporaryDir dir;
    // The bytes as they are, breaks and NULs included.
    const QByteArray tree1("A\r\n\ta\0b\n", 9);
    writeDataFiles(dir.path(), tree1, "A\r\nhttp://a\r\n");
    QVERIFY_OK(CopyDataFilesToBackup(dir.path()));
    QCOMPARE(readFile(dir.filePath(kTreeBackup)), tree1);
    QCOMPARE(readFile(dir.filePath(kAddressBackup)), QByteArray("A\r\nhttp://a\r\n"));

    // The second backup replaces both, also with shorter and with empty files.
    writeDataFiles(dir.path(), "B\r\n", "");
    QVERIFY_OK(CopyDataFilesToBackup(dir.path()));
    QCOMPARE(readFile(dir.filePath(kTreeBackup)), QByteArray("B\r\n"));
    QCOMPARE(readFile(dir.filePath(kAddressBackup)), QByteArray(""));
    QCOMPARE(fileNames(dir.path()),
             QStringList({kTreeBackup, kTreeFile, kAddressBackup, kAddressFile}));
}

void TestBackup::failures_data()
{
    // Each file: "-" for none, "/" for a folder, else its bytes. Old backups hold "old".
    QTest::addColumn<QByteArray>("tree");
    QTest::addColumn<QByteArray>("addresses");
    QTest::addColumn<QByteArray>("treeBackup");
    QTest::addColumn<QByteArray>("addressBackup");
    QTest::addColumn<qint64>("room"); // bytes a file may grow to, 0 for no limit
    // What the backups hold afterwards.
    QTest::addColumn<QByteArray>("treeBackupAfter");
    QTest::addColumn<QByteArray>("addressBackupAfter");

    using B = QByteArray;
    const B big(100000, 'u');
    // clang-format off
    //             tree      addresses    tree backup    address backup    room             tree backup after    address backup after
    // Both copies are written before either backup is replaced: the two stay a pair.
    QTest::newRow("no tree file: neither backup is replaced")
                << B("-") << B("U")    << B("old")    << B("old")       << qint64(0)     << B("old")          << B("old");
    QTest::newRow("no address file: nothing is copied")
                << B("T") << B("-")    << B("old")    << B("old")       << qint64(0)     << B("old")          << B("old");
    QTest::newRow("address backup is a folder")
                << B("T") << B("U")    << B("old")    << B("/")         << qint64(0)     << B("old")          << B("<missing>");
    QTest::newRow("tree backup is a folder")
                << B("T") << B("U")    << B("/")      << B("old")       << qint64(0)     << B("<missing>")    << B("old");
    QTest::newRow("disk full while copying")
                << B("T") << big       << B("old")    << B("old")       << qint64(50000) << B("old")          << B("old");
    // clang-format on
}

void TestBackup::failures()
{
    QFETCH(QByteArray, tree);
    QFETCH(QByteArray, addresses);
    QFETCH(QByteArray, treeBackup);
    QFETCH(QByteArray, addressBackup);
    QFETCH(qint64, room);
    QFETCH(QByteArray, treeBackupAfter);
    QFETCH(QByteArray, addressBackupAfter);
    QTemporaryDir dir;
    placeFile(dir.filePath(kTreeFile), tree);
    placeFile(dir.filePath(kAddressFile), addresses);
    placeFile(dir.filePath(kTreeBackup), treeBackup);
    placeFile(dir.filePath(kAddressBackup), addressBackup);
    const QStringList before = fileNames(dir.path());

    // The reason goes to the standard error; the box says only "备份错误.".
    const QRegularExpression reason(QStringLiteral(
        "^linkbar: backup failed: .*(eadress|urlmail)\\.(ead|bak): .+ \\(errno \\d+: .+\\)$"));
    Status s;
    if (room > 0) {
        FileSizeLimit limit(room);
        if (!limit.active())
            QSKIP("cannot limit the file size here");
        QTest::ignoreMessage(QtWarningMsg, reason);
        s = CopyDataFilesToBackup(dir.path());
    } else {
        QTest::ignoreMessage(QtWarningMsg, reason);
        s = CopyDataFilesToBackup(dir.path());
    }
    QVERIFY(!s.ok());
    QVERIFY(!s.message().isEmpty());
    QCOMPARE(readFile(dir.filePath(kTreeBackup)), treeBackupAfter);
    QCOMPARE(readFile(dir.filePath(kAddressBackup)), addressBackupAfter);
    // No temporary file is left behind.
    QCOMPARE(fileNames(dir.path()), before);
}

void TestBackup::readOnlyFolder()
{
    QTemporaryDir dir;
    writeDataFiles(dir.path(), "T", "U");
    writeFile(dir.filePath(kAddressBackup), "old");
    {
        // A folder path that is a file: nothing can be created under it, not even as superuser.
        const QString plain = dir.filePath(kTreeFile);
        QVERIFY(!CopyDataFilesToBackup(plain).ok());
    }
    ReadOnlyFolder readOnly(dir.path());
    if (!readOnly.blocksWrites())
        QSKIP("running with rights that write into a read-only folder");
    QVERIFY(!CopyDataFilesToBackup(dir.path()).ok());
    QCOMPARE(readFile(dir.filePath(kAddressBackup)), QByteArray("old"));
    QCOMPARE(readFile(dir.filePath(kTreeBackup)), QByteArray("<missing>"));
}

void TestBackup::throughLinks_data()
{
    // One name of the folder is a link to `end`, in a folder beside it; `followed` whether the
    // rule for links follows it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("followed");

    QTest::newRow("tree backup to a key") << kTreeBackup << ".ssh/id_rsa" << false;
    QTest::newRow("address backup to a file like ~/.bashrc")
        << kAddressBackup << ".bashrc" << false;
    QTest::newRow("tree backup to a file of its name elsewhere")
        << kTreeBackup << "sync/eadress.bak" << true;
    QTest::newRow("tree file to a key") << kTreeFile << ".ssh/id_rsa" << false;
    QTest::newRow("address file to a file of its name elsewhere")
        << kAddressFile << "sync/urlmail.ead" << true;
}

void TestBackup::throughLinks()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, name);
    QFETCH(QString, end);
    QFETCH(bool, followed);
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QByteArray endBytes = followed ? "linked\r\n" : "secret\r\n";
    const QString endPath = outside.filePath(end);
    QVERIFY(QDir().mkpath(QFileInfo(endPath).absolutePath()));
    writeFile(endPath, endBytes);
    writeDataFiles(dir.path(), "T\r\n", "U\r\n");
    QFile::remove(dir.filePath(name));
    QVERIFY(QFile::link(endPath, dir.filePath(name)));
    const bool dataFile = name == kTreeFile || name == kAddressFile;

    if (dataFile && !followed) {
        // A data file whose link is refused is not copied: the backup fails and says why.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("backup failed")));
        const Status s = CopyDataFilesToBackup(dir.path());
        QCOMPARE(s.message(), QStringLiteral("Cannot open file %1: it is a link to %2, and only a "
                                             "link to a file of your own named %1 is followed")
                                  .arg(name, endPath));
    } else {
        QVERIFY_OK(CopyDataFilesToBackup(dir.path()));
    }
    // What a refused link leads to is neither read into a backup nor written.
    QCOMPARE(readFile(endPath), dataFile || !followed ? endBytes : QByteArray("T\r\n"));
    for (const QString& file : fileNames(dir.path())) {
        if (!QFileInfo(dir.filePath(file)).isSymLink())
            QVERIFY2(!readFile(dir.filePath(file)).contains("secret"), qPrintable(file));
    }
    if (dataFile && followed)
        QCOMPARE(readFile(dir.filePath(kAddressBackup)), endBytes);
    // A backup name that is a refused link is replaced itself; a followed one stays.
    if (!dataFile) {
        QCOMPARE(QFileInfo(dir.filePath(name)).isSymLink(), followed);
        QCOMPARE(readFile(dir.filePath(name)), name == kTreeBackup ? "T\r\n" : "U\r\n");
    }
#else
    QSKIP("links are made the Unix way");
#endif
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
