#include "FileSizeLimit.h"
#include "ReadOnlyFolder.h"
#include "StorageTestHelpers.h"
#include "storage/Backup.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace linkbar;
using namespace linkbar::storage;
using namespace storagetest;

namespace {

const QString kTree = "eadress.ead";
const QString kAddresses = "urlmail.ead";
const QString kTreeBackup = "eadress.bak";
const QString kAddressBackup = "urlmail.bak";

} // namespace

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
    writeFile(dir.filePath(kTree), tree1);
    writeFile(dir.filePath(kAddresses), "A\r\nhttp://a\r\n");
    QVERIFY(CopyDataFilesToBackup(dir.path()).ok());
    QCOMPARE(readFile(dir.filePath(kTreeBackup)), tree1);
    QCOMPARE(readFile(dir.filePath(kAddressBackup)), QByteArray("A\r\nhttp://a\r\n"));

    // The second backup replaces both, also with shorter and with empty files.
    writeFile(dir.filePath(kTree), "B\r\n");
    writeFile(dir.filePath(kAddresses), "");
    QVERIFY(CopyDataFilesToBackup(dir.path()).ok());
    QCOMPARE(readFile(dir.filePath(kTreeBackup)), QByteArray("B\r\n"));
    QCOMPARE(readFile(dir.filePath(kAddressBackup)), QByteArray(""));
    QCOMPARE(fileNames(dir.path()), QStringList({kTreeBackup, kTree, kAddressBackup, kAddresses}));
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

    const QByteArray big(100000, 'u');
    // Both copies are written before either backup is replaced: the two stay a pair.
    QTest::newRow("no tree file: neither backup is replaced")
        << QByteArray("-") << QByteArray("U") << QByteArray("old") << QByteArray("old") << qint64(0)
        << QByteArray("old") << QByteArray("old");
    QTest::newRow("no address file: nothing is copied")
        << QByteArray("T") << QByteArray("-") << QByteArray("old") << QByteArray("old") << qint64(0)
        << QByteArray("old") << QByteArray("old");
    QTest::newRow("address backup is a folder")
        << QByteArray("T") << QByteArray("U") << QByteArray("old") << QByteArray("/") << qint64(0)
        << QByteArray("old") << QByteArray("<missing>");
    QTest::newRow("tree backup is a folder")
        << QByteArray("T") << QByteArray("U") << QByteArray("/") << QByteArray("old") << qint64(0)
        << QByteArray("<missing>") << QByteArray("old");
    QTest::newRow("disk full while copying")
        << QByteArray("T") << big << QByteArray("old") << QByteArray("old") << qint64(50000)
        << QByteArray("old") << QByteArray("old");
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
    placeFile(dir.filePath(kTree), tree);
    placeFile(dir.filePath(kAddresses), addresses);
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
    writeFile(dir.filePath(kTree), "T");
    writeFile(dir.filePath(kAddresses), "U");
    writeFile(dir.filePath(kAddressBackup), "old");
    {
        // A folder path that is a file: nothing can be created under it, not even as superuser.
        const QString plain = dir.filePath(kTree);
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
