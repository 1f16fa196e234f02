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
};

void TestBackup::copiesTwice()
{
    QTemporaryDir dir;
    // The bytes as they are, breaks and NULs included.
    const QByteArray tree1("A\r\n\ta\0b\n", 9);
    writeFile(dir.filePath(kTreeFile), tree1);
    writeFile(dir.filePath(kAddressFile), "A\r\nhttp://a\r\n");
    QVERIFY_OK(CopyDataFilesToBackup(dir.path()));
    QCOMPARE(readFile(dir.filePath(kTreeBackup)), tree1);
    QCOMPARE(readFile(dir.filePath(kAddressBackup)), QByteArray("A\r\nhttp://a\r\n"));

    // The second backup replaces both, also with shorter and with empty files.
    writeFile(dir.filePath(kTreeFile), "B\r\n");
    writeFile(dir.filePath(kAddressFile), "");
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
    writeFile(dir.filePath(kTreeFile), "T");
    writeFile(dir.filePath(kAddressFile), "U");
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

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
