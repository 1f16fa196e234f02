// The recovery file of unsaved changes: what it keeps comes back whole, and anything that is not
// a whole recovery file of this data folder (cut off at any byte, changed, hostile) is refused
// with a reason, never read as a book.

#include "storage/BackgroundRecovery.h"
#include "storage/BookSnapshot.h"
#include "storage/RecoveryFile.h"
#include "storage/TreeFile.h"
#include "support/Files.h"
#include "support/VerifyOk.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace linkbar;
using namespace linkbar::storage;
using namespace testsupport;

namespace {

// Writes recovery files, reads them back and feeds the reader files it must refuse. The helpers
// spell the format out by hand: header lines, then the tree and address bytes of the book, then a
// line with the hash of what precedes it. Tests either compare the writer's output with that
// spelling or alter one part and expect a given reason. The rest covers the snapshots that feed
// the background writer, setting a file aside and telling whether a data file has changed.
const QByteArray kTree = "Work\r\n\tmail\r\n\tsearch\r\nHome\r\n";
const QByteArray kAddresses = "Work\r\nmailto:a@example.com\r\nhttp://search.example\r\nHome\r\n";
// A stand-alone value of the right length, 64 hex digits for 256 bits; it is not the hash of the
// texts above.
const QByteArray kHash = QByteArray(64, 'a');

// Recovery files for the folder "/data" as the writer spells them: the lines before the book,
// and the whole sealed with the hash of what comes before its last line.
QByteArray sealed(const QByteArray& body)
{
    return body + "end " + QCryptographicHash::hash(body, QCryptographicHash::Blake2b_256).toHex() +
           '\n';
}

// Builds the lines before the book; an empty argument means the correct line, and a replacement is
// given without its newline. The folder is spelled in hex, "/data" as 2f64617461. The sizes 31 and
// 62 describe the data files on disk and are independent of the book line, which gives the lengths
// of the two texts that follow, here "book 28 57".
QByteArray header(const QByteArray& folder = "/data", const QByteArray& treeLine = {},
                  const QByteArray& bookLine = {})
{
    return "linkbar-recovery 1\nfolder " + folder.toHex() + '\n' +
           (treeLine.isEmpty() ? "tree file 31 1000 " + kHash : treeLine) + '\n' +
           "addresses file 62 1000 " + kHash + '\n' +
           (bookLine.isEmpty() ? "book " + QByteArray::number(kTree.size()) + ' ' +
                                     QByteArray::number(kAddresses.size())
                               : bookLine) +
           '\n';
}

QByteArray wholeFile()
{
    return sealed(header() + kTree + kAddresses);
}

// Must hold the same values as header() with its defaults, since writtenFileReadsBack expects the
// two to give identical bytes.
RecoveryFile::Contents contentsFor(const QString& folder)
{
    RecoveryFile::Contents contents;
    contents.folder = folder;
    contents.tree = {"file", 31, 1000, kHash};
    contents.addresses = {"file", 62, 1000, kHash};
    contents.treeFile = kTree;
    contents.addressFile = kAddresses;
    return contents;
}

} // namespace

class TestRecoveryFile : public QObject
{
    Q_OBJECT

private slots:
    void writtenFileReadsBack();
    void writtenFileIsPrivate();
    void snapshotWritesWhatASaveWrites();
    void backgroundWriteKeepsTheLatestBook();
    void cutOffAtEveryByteIsRefused();
    void hostileFilesAreRefused_data();
    void hostileFilesAreRefused();
    void setAsideMovesTheEntryItself();
    void touchedFileStillMatches();
};

// Checks the format in both directions, so a mistake shared by writer and reader can't hide: the
// written bytes are compared with the hand-made file before they are read back.
void TestRecoveryFile::writtenFileReadsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.recovery"));
    const RecoveryFile::Contents written = contentsFor(QStringLiteral("/data"));
    QVERIFY_OK(RecoveryFile::write(path, written));
    QCOMPARE(readFile(path), wholeFile());

    RecoveryFile::Contents read;
    QVERIFY_OK(RecoveryFile::read(path, QStringLiteral("/data"), read));
    QCOMPARE(read.folder, written.folder);
    QVERIFY(RecoveryFile::sameBytes(read.tree, written.tree));
    // Compared on its own because sameBytes leaves the time out, as touchedFileStillMatches shows.
    QCOMPARE(read.tree.modified, 1000);
    QVERIFY(RecoveryFile::sameBytes(read.addresses, written.addresses));
    QCOMPARE(read.treeFile, kTree);
    QCOMPARE(read.addressFile, kAddresses);

    AddressBook book;
    // Goes one step beyond equal bytes: the texts must load as a book, which then writes the same
    // tree again and has one address line for each of its four nodes.
    QVERIFY_OK(RecoveryFile::rebuild(book, read));
    QBuffer tree;
    tree.open(QIODevice::WriteOnly);
    QVERIFY(writeTreeFile(book, tree));
    QCOMPARE(tree.data(), kTree);
    QCOMPARE(book.lines().size(), size_t(4));
}

void TestRecoveryFile::writtenFileIsPrivate()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.recovery"));
    // With no mask the mode is the one the writer asks for; a usual mask could strip the group and
    // other bits and hide a file created too open.
    const mode_t old = ::umask(0);
    // The result is kept and checked after the mask is restored. The mask belongs to the whole
    // process, and a failing check returns at once, which would leave it at 0 for the tests that
    // follow.
    const Status written = RecoveryFile::write(path, contentsFor(QStringLiteral("/data")));
    ::umask(old);
    QVERIFY_OK(written);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    // Nothing but the file is left in the folder.
    QCOMPARE(fileNames(dir.path()), QStringList{QStringLiteral("r.recovery")});
#else
    QSKIP("file modes are a Unix matter");
#endif
}

// The snapshot must yield the bytes of both files as they were when it was taken, whatever happens
// to the book later.
void TestRecoveryFile::snapshotWritesWhatASaveWrites()
{
    AddressBook book;
    QVERIFY_OK(readTreeFile(book, kTree));
    // Lines are given in node order, categories included, to match kAddresses.
    book.setLines({"Work", "mailto:a@example.com", "http://search.example", "Home"});
    const BookSnapshot snapshot = BookSnapshot::of(book);
    // A change after the snapshot is not in it.
    QVERIFY_OK(book.RenameNode(book.category(1), "Garden"));
    QCOMPARE(snapshot.treeFile(), kTree);
    QCOMPARE(snapshot.addressFile(), kAddresses);
    QCOMPARE(snapshot.nodeCount(), 4);
}

void TestRecoveryFile::backgroundWriteKeepsTheLatestBook()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.recovery"));
    AddressBook book;
    QVERIFY_OK(readTreeFile(book, kTree));
    book.setLines({"Work", "mailto:a@example.com", "http://search.example", "Home"});
    BackgroundRecovery writer(path, dir.path(), DiskState());
    // Two snapshots are handed over with no wait between them. The second has to win, whether or
    // not the first is written on the way.
    writer.write(BookSnapshot::of(book));
    QVERIFY_OK(book.RenameNode(book.category(1), "Garden"));
    writer.write(BookSnapshot::of(book));
    // The file is read after this call, when the writer must have no work left.
    writer.finish();
    QVERIFY(!writer.busy());

    RecoveryFile::Contents read;
    // The recorded folder is the canonical path, though the writer was given dir.path(). The two
    // differ where the temporary folder is reached through a link, and a folder that doesn't match
    // is refused.
    QVERIFY_OK(RecoveryFile::read(path, QFileInfo(dir.path()).canonicalFilePath(), read));
    QCOMPARE(read.treeFile, QByteArray("Work\r\n\tmail\r\n\tsearch\r\nGarden\r\n"));
    // The data files were missing: recorded as missing, with the hash of no bytes.
    QCOMPARE(read.tree.kind, QByteArray("missing"));
    QCOMPARE(read.tree.hash,
             QCryptographicHash::hash(QByteArray(), QCryptographicHash::Blake2b_256).toHex());

    // Removed, it stays removed: a later snapshot is not written.
    writer.remove();
    QVERIFY(!QFileInfo::exists(path));
    writer.write(BookSnapshot::of(book));
    writer.finish();
    QVERIFY(!QFileInfo::exists(path));
}

void TestRecoveryFile::cutOffAtEveryByteIsRefused()
{
    // A power cut leaves any first part of the file: each is refused, none is read as a book.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.recovery"));
    const QByteArray whole = wholeFile();
    // Runs from the empty file to one that lacks nothing but its final newline, so even that last
    // byte is required.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        writeFile(path, whole.first(length));
        RecoveryFile::Contents read;
        const Status status = RecoveryFile::read(path, QStringLiteral("/data"), read);
        QVERIFY2(!status, qPrintable(QStringLiteral("cut at %1").arg(length)));
        // A refused read must not hand out part of a book either.
        QVERIFY(read.treeFile.isEmpty());
    }
    writeFile(path, whole);
    // The uncut file is accepted, which shows that the refusals above came from the cuts and not
    // from the test data.
    RecoveryFile::Contents read;
    QVERIFY_OK(RecoveryFile::read(path, QStringLiteral("/data"), read));
}

// Except where the seal itself is tested, the altered contents are sealed again. Their hash is
// right, so the refusal has to come from the check that the row is about. The reasons are compared
// in full.
void TestRecoveryFile::hostileFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes"); // "<link>", "<fifo>", "<folder>" for those
    QTest::addColumn<QString>("reason");

    const QByteArray book = kTree + kAddresses;
    QTest::newRow("link to a whole file") << QByteArray("<link>") << "it is a link";
    QTest::newRow("fifo") << QByteArray("<fifo>") << "it is not a regular file";
    QTest::newRow("folder") << QByteArray("<folder>") << "it is not a regular file";
    QTest::newRow("larger than two data files")
        << QByteArray("<huge>") << "File recovery file is too large to load";
    // The new text is as long as the old one, so the sizes still fit and the hash has to reveal
    // the change.
    QTest::newRow("one byte changed")
        << QByteArray(wholeFile()).replace("Home", "Hove") << "it is cut off or damaged";
    QTest::newRow("no seal") << header() + book << "it is cut off or damaged";
    QTest::newRow("another program's file")
        << sealed("something else\n" + book) << "it is not a recovery file";
    QTest::newRow("another data folder")
        << sealed(header("/elsewhere") + book) << "it belongs to another data folder";
    // Puts '/' and 'x' where the first two hex digits of the folder stood.
    QTest::newRow("folder not in hex")
        << sealed(QByteArray(header()).replace("folder 2f", "folder /x") + book)
        << "its folder line is wrong";
    QTest::newRow("a field too many")
        << sealed(header("/data", "tree file 31 1000 " + kHash + " 7") + book)
        << "its data file lines are wrong";
    QTest::newRow("a field too few") << sealed(header("/data", "tree file 31 " + kHash) + book)
                                     << "its data file lines are wrong";
    QTest::newRow("unknown kind") << sealed(header("/data", "tree pipe 31 1000 " + kHash) + book)
                                  << "its data file lines are wrong";
    // A plus sign would pass in many number parsers, but it is not accepted here.
    QTest::newRow("size not a number")
        << sealed(header("/data", "tree file +31 1000 " + kHash) + book)
        << "its data file lines are wrong";
    QTest::newRow("hash too short") << sealed(header("/data", "tree file 31 1000 abc") + book)
                                    << "its data file lines are wrong";
    QTest::newRow("book line a field short")
        << sealed(header("/data", {}, "book 31") + book) << "its book line is wrong";
    // The two texts that follow have 28 and 57 bytes, far fewer than the 9999 claimed for the
    // second.
    QTest::newRow("book sizes beyond the file")
        << sealed(header("/data", {}, "book 31 9999") + book) << "its book line is wrong";
    QTest::newRow("book sizes short of the file")
        << sealed(header("/data", {}, "book 30 62") + book) << "its book line is wrong";
    QTest::newRow("book size negative")
        << sealed(header("/data", {}, "book -1 94") + book) << "its book line is wrong";
    QTest::newRow("book size beyond any data file")
        << sealed(header("/data", {}, "book 99999999999999 0") + book) << "its book line is wrong";
    // The item "deep" stands at level 3 directly under level 0. Seal and sizes are right, "book 15
    // 0", so the file passes the format checks and fails when the tree is loaded; the loader's
    // message becomes part of the reason.
    const QByteArray badTree = "Work\r\n\t\t\tdeep\r\n";
    QTest::newRow("tree that does not load")
        << sealed(header("/data", {}, "book " + QByteArray::number(badTree.size()) + " 0") +
                  badTree)
        << "its book does not load: Invalid level (3) for item \"deep\"";
}

void TestRecoveryFile::hostileFilesAreRefused()
{
    // A word in angle brackets asks for something that plain bytes can't express; other values are
    // written to the file as they are.
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.recovery"));
    LoadLimits limits;
    if (bytes == "<link>") {
        // The link leads to a file that would be accepted by itself, so being a link is the sole
        // ground for refusal.
        const QString target = dir.filePath(QStringLiteral("whole"));
        writeFile(target, wholeFile());
        QVERIFY(QFile::link(target, path));
    } else if (bytes == "<fifo>") {
#ifdef Q_OS_UNIX
        // An ordinary open of a FIFO for reading waits until some program writes to it. The reader
        // has to refuse without such a wait, or this test would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#else
        QSKIP("no FIFOs here");
#endif
    } else if (bytes == "<folder>") {
        QVERIFY(QDir().mkdir(path));
    } else if (bytes == "<huge>") {
        // Larger than two data files of the limit and the header's room: refused unread.
        limits.fileBytes = 1000;
        // That makes 2000 + 65536 + 1 = 67537 bytes. The lowered limit keeps the test file small.
        writeFile(path, QByteArray(2 * 1000 + 64 * 1024 + 1, 'x'));
    } else {
        writeFile(path, bytes);
    }
    RecoveryFile::Contents read;
    const Status status = RecoveryFile::read(path, QStringLiteral("/data"), read, limits);
    QVERIFY(!status);
    QCOMPARE(status.message(), reason);
    QVERIFY(read.treeFile.isEmpty());
}

// Moving a link must rename the link and leave alone what it points to: the new name is still a
// link, the old name is free and the target keeps its text.
void TestRecoveryFile::setAsideMovesTheEntryItself()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.recovery"));
    const QString target = dir.filePath(QStringLiteral("target"));
    writeFile(target, "keep");
    QVERIFY(QFile::link(target, path));
    const QString aside = RecoveryFile::setAside(path, QStringLiteral("damaged"));
    QVERIFY(QFileInfo(aside).fileName().startsWith(QStringLiteral("r.recovery.damaged-")));
    QVERIFY(QFileInfo(aside).isSymLink());
    // Asks about the entry itself, because exists() follows a link and would report on its target.
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(readFile(target), QByteArray("keep"));
    // A second one in the same second gets a name of its own.
    writeFile(path, "x");
    const QString second = RecoveryFile::setAside(path, QStringLiteral("damaged"));
    QVERIFY(!second.isEmpty());
    QVERIFY(second != aside);
}

void TestRecoveryFile::touchedFileStillMatches()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("eadress.ead"));
    writeFile(path, kTree);
    const RecoveryFile::DataFile before = RecoveryFile::recordNow(path);
    QCOMPARE(before.kind, QByteArray("file"));
    QCOMPARE(before.size, kTree.size());
    QFile file(path);
    // The file has to be open for its time to be set; it is closed again before it is recorded.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-3),
                             QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(RecoveryFile::sameBytes(before, RecoveryFile::recordNow(path)));
    // The size stays at 28 bytes, so a comparison of sizes alone would miss this change.
    writeFile(path, QByteArray(kTree).replace("Home", "Hove"));
    QVERIFY(!RecoveryFile::sameBytes(before, RecoveryFile::recordNow(path)));
    QFile::remove(path);
    // A file that is gone still gives a record, with a kind of its own.
    QCOMPARE(RecoveryFile::recordNow(path).kind, QByteArray("missing"));
}

QTEST_GUILESS_MAIN(TestRecoveryFile)
#include "tst_recoveryfile.moc"
