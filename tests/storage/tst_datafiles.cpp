#include "storage/AddressFile.h"
#include "storage/DataFiles.h"
#include "storage/LineSplitter.h"
#include "storage/TreeFile.h"
#include "support/BookShape.h"
#include "support/CountingDevice.h"
#include "support/DataFileNames.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"
#include "support/FixtureBook.h"
#include "support/ReadOnlyFolder.h"
#include "support/VerifyOk.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>
#include <memory>

using namespace linkbar;
using namespace linkbar::storage;
using namespace testsupport;

namespace {

// Runs work on a thread with a small stack, so that recursion as deep as a tree overflows it.
template <class Work> void onSmallStack(Work work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(512 * 1024);
    thread->start();
    thread->wait();
}

} // namespace

// What a failed save writes to the standard error: the file, the system's reason and errno.
const QRegularExpression kSaveReason(
    QStringLiteral("^linkbar: save failed: .*(eadress|urlmail)\\.ead: .+ \\(errno \\d+: .+\\)$"));

class TestDataFiles : public QObject
{
    Q_OBJECT
private slots:
    void splitLines_data();
    void splitLines();
    void readTree_data();
    void readTree();
    void writeTree_data();
    void writeTree();
    void writeAddresses_data();
    void writeAddresses();
    void writersReportFullDevice();
    void roundTrip_data();
    void roundTrip();
    void emptyBook();
    void loadFailures_data();
    void loadFailures();
    void saveCannotCreate_data();
    void saveCannotCreate();
    void saveToReadOnlyFolder();
    void saveFailsMidway_data();
    void saveFailsMidway();
    void saveWithinTheLoadLimits_data();
    void saveWithinTheLoadLimits();
    void binaryFiles();
    void longSingleLine();
    void deepTree();
};

void TestDataFiles::splitLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArrayList>("lines");

    QTest::newRow("empty") << QByteArray() << QByteArrayList{};
    QTest::newRow("no final break") << QByteArray("a") << QByteArrayList{"a"};
    QTest::newRow("CR") << QByteArray("a\rb\r") << QByteArrayList{"a", "b"};
    QTest::newRow("LF") << QByteArray("a\nb\n") << QByteArrayList{"a", "b"};
    QTest::newRow("CR LF is one break") << QByteArray("a\r\nb\r\n") << QByteArrayList{"a", "b"};
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QByteArrayList{"a", "", "b"};
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QByteArrayList{"a", "", "b"};
    QTest::newRow("blank lines kept")
        << QByteArray("a\r\n\r\n\nb\r\n") << QByteArrayList{"a", "", "", "b"};
    QTest::newRow("only a break") << QByteArray("\r\n") << QByteArrayList{""};
    QTest::newRow("break at the end starts no line")
        << QByteArray("a\r\n\n") << QByteArrayList{"a", ""};
    QTest::newRow("NUL ends the text")
        << QByteArray("a\r\nb\0c\r\nd", 9) << QByteArrayList{"a", "b"};
    QTest::newRow("NUL first") << QByteArray("\0a\r\n", 4) << QByteArrayList{};
    QTest::newRow("long lines, bytes close to CR and LF")
        << QByteArray("0123456789\x0c\x0e\x8d\x8a\x0b\x1d\x2d\rabcdefgh\nijklmnopq\r\nr")
        << QByteArrayList{"0123456789\x0c\x0e\x8d\x8a\x0b\x1d\x2d", "abcdefgh", "ijklmnopq", "r"};
    QTest::newRow("blanks and other bytes kept")
        << QByteArray("\t x \x81\xff\x01\r\n") << QByteArrayList{"\t x \x81\xff\x01"};
}

void TestDataFiles::splitLines()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArrayList, lines);
    const std::vector<QByteArray> got = LineSplitter::split(content);
    QCOMPARE(QByteArrayList(got.begin(), got.end()), lines);
}

void TestDataFiles::readTree_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("shape");
    QTest::addColumn<QString>("error");

    QTest::newRow("two levels") << QByteArray("A\r\n\ta1\r\n\ta2\r\nB\r\n")
                                << QByteArray("A(a1,a2),B") << QString();
    QTest::newRow("no final break") << QByteArray("A\r\n\ta1") << QByteArray("A(a1)") << QString();
    QTest::newRow("LF and CR endings")
        << QByteArray("A\n\ta1\rB") << QByteArray("A(a1),B") << QString();
    QTest::newRow("LF CR gives an empty root")
        << QByteArray("A\n\rB") << QByteArray("A,,B") << QString();
    QTest::newRow("blank line is an empty root")
        << QByteArray("A\r\n\ta1\r\n\r\nB\r\n") << QByteArray("A(a1),,B") << QString();
    QTest::newRow("indented first line is a root")
        << QByteArray("\t\tA\r\nB\r\n") << QByteArray("A,B") << QString();
    QTest::newRow("indented first line, child one deeper than the root")
        << QByteArray("\t\tA\r\n\tx\r\n") << QByteArray("A(x)") << QString();
    QTest::newRow("spaces count as levels")
        << QByteArray("A\r\n a1\r\n \tx\r\n") << QByteArray("A(a1(x))") << QString();
    QTest::newRow("leading space on a root makes an entry")
        << QByteArray("A\r\n\ta1\r\n x\r\n") << QByteArray("A(a1,x)") << QString();
    QTest::newRow("trailing spaces kept")
        << QByteArray("A  \r\n\ta 1 \r\n") << QByteArray("A  (a 1 )") << QString();
    QTest::newRow("climb to the matching level")
        << QByteArray("A\r\n\tb\r\n\t\tc\r\n\t\t\td\r\n\te\r\n\t\tf\r\nG\r\n")
        << QByteArray("A(b(c(d)),e(f)),G") << QString();
    QTest::newRow("climb to the root level")
        << QByteArray("A\r\n\tb\r\n\t\tc\r\nD\r\n") << QByteArray("A(b(c)),D") << QString();
    QTest::newRow("invalid level keeps the nodes before it")
        << QByteArray("A\r\n\ta1\r\nB\r\n\t\tx y \r\n\tb1\r\n") << QByteArray("A(a1),B")
        << QStringLiteral("Invalid level (2) for item \"x y \"");
    QTest::newRow("invalid level of the second line")
        << QByteArray("A\r\n   x\r\n") << QByteArray("A")
        << QStringLiteral("Invalid level (3) for item \"x\"");
    QTest::newRow("invalid level shows GBK text")
        << QByteArray("\xb7\xd6\xc0\xe0\r\n\t\t\xd6\xd0\r\n") << QByteArray("\xb7\xd6\xc0\xe0")
        << QString::fromUtf8("Invalid level (2) for item \"中\"");
    QTest::newRow("empty") << QByteArray() << QByteArray() << QString();
}

void TestDataFiles::readTree()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, shape);
    QFETCH(QString, error);
    AddressBook book;
    const Status s = readTreeFile(book, content);
    QCOMPARE(s.message(), error);
    QCOMPARE(s.ok(), error.isEmpty());
    QCOMPARE(testsupport::shape(book), shape);
    QCOMPARE(book.lines().size(), size_t(0));
}

void TestDataFiles::writeTree_data()
{
    QTest::addColumn<QByteArrayList>("records");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("reread"); // the shape the bytes read back as

    QTest::newRow("empty book") << QByteArrayList{} << QByteArray() << QByteArray();
    QTest::newRow("two levels") << QByteArrayList{"A", ">a1", ">a2", "B"}
                                << QByteArray("A\r\n\ta1\r\n\ta2\r\nB\r\n")
                                << QByteArray("A(a1,a2),B");
    QTest::newRow("deeper levels")
        << QByteArrayList{"A", ">b", ">>c", ">>>d", "E"}
        << QByteArray("A\r\n\tb\r\n\t\tc\r\n\t\t\td\r\nE\r\n") << QByteArray("A(b(c(d))),E");
    QTest::newRow("empty texts") << QByteArrayList{"", ">"} << QByteArray("\r\n\t\r\n")
                                 << QByteArray("()");
    QTest::newRow("leading blanks left out")
        << QByteArrayList{"A", "> a1", ">\t a2", "  B", "> \t"}
        << QByteArray("A\r\n\ta1\r\n\ta2\r\nB\r\n\t\r\n") << QByteArray("A(a1,a2),B()");
    QTest::newRow("inner and trailing blanks kept")
        << QByteArrayList{"a b ", ">c\td\t"} << QByteArray("a b \r\n\tc\td\t\r\n")
        << QByteArray("a b (c\td\t)");
    QTest::newRow("breaks and NULs in a text become spaces")
        << QByteArrayList{"A\r\nB", QByteArray(">\n x\0y", 6), ">>\r"}
        << QByteArray("A  B\r\n\tx y\r\n\t\t\r\n") << QByteArray("A  B(x y())");
}

void TestDataFiles::writeTree()
{
    QFETCH(QByteArrayList, records);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, reread);
    AddressBook book;
    buildTree(book, records);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(writeTreeFile(book, out));
    QCOMPARE(out.data(), bytes);

    // Whatever the texts held, the file reads back with the book's shape.
    AddressBook again;
    QVERIFY_OK(readTreeFile(again, bytes));
    QCOMPARE(shape(again), reread);
}

void TestDataFiles::writeAddresses_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty list") << QByteArrayList{} << QByteArray();
    QTest::newRow("one line") << QByteArrayList{"http://a"} << QByteArray("http://a\r\n");
    QTest::newRow("empty lines") << QByteArrayList{"", "b", ""} << QByteArray("\r\nb\r\n\r\n");
    QTest::newRow("blanks kept") << QByteArrayList{" \tx "} << QByteArray(" \tx \r\n");
    QTest::newRow("breaks and NULs in a line become spaces")
        << QByteArrayList{"a\rb", QByteArray("\0c\n", 3)} << QByteArray("a b\r\n c \r\n");
}

void TestDataFiles::writeAddresses()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, bytes);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(writeAddressFile(std::vector<QByteArray>(lines.begin(), lines.end()), out));
    QCOMPARE(out.data(), bytes);
}

void TestDataFiles::writersReportFullDevice()
{
    QFile full("/dev/full");
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("no /dev/full here");
    AddressBook book;
    buildTree(book, {"A", ">a1"});
    QVERIFY(!writeTreeFile(book, full));
    QVERIFY(!writeAddressFile({"A", "http://a1"}, full));
    // An empty book writes nothing, so nothing can fail.
    QVERIFY(writeTreeFile(AddressBook(), full));
}

void TestDataFiles::roundTrip_data()
{
    QTest::addColumn<QByteArray>("tree");
    QTest::addColumn<QByteArray>("addresses");

    QByteArray anyByte = "x";
    for (int c = 1; c < 256; ++c) {
        if (c != '\r' && c != '\n')
            anyByte += char(c);
    }

    QTest::newRow("example") << QByteArray("A\r\n\ta1\r\n\ta2\r\nB\r\n")
                             << QByteArray("A\r\nhttp://a1\r\nhttp://a2\r\nB\r\n");
    QTest::newRow("GBK names") << QByteArray("\xb7\xd6\xc0\xe0\r\n\t\xd6\xd0\xce\xc4\r\n")
                               << QByteArray("\xb7\xd6\xc0\xe0\r\nmailto:a@b.c\r\n");
    QTest::newRow("invalid GBK bytes")
        << QByteArray("\x81\r\n\t\xff\x30\x80\r\n") << QByteArray("\x81\r\n\xfe\xff\r\n");
    QTest::newRow("any byte but CR, LF, NUL")
        << QByteArray("A\r\n\t" + anyByte + "\r\n") << QByteArray("A\r\n" + anyByte + "\r\n");
    QTest::newRow("blank lines and trailing spaces")
        << QByteArray("\r\n\t\r\nB  \r\n") << QByteArray("\r\n\r\n  \r\n");
    QTest::newRow("deeper levels") << QByteArray("A\r\n\tb\r\n\t\tc\r\n\t\t\td\r\n\te\r\n")
                                   << QByteArray("A\r\nb\r\nc\r\nd\r\ne\r\n");
    QTest::newRow("files out of step")
        << QByteArray("A\r\n\ta1\r\n") << QByteArray("A\r\n1\r\n2\r\n3\r\n");
}

void TestDataFiles::roundTrip()
{
    QFETCH(QByteArray, tree);
    QFETCH(QByteArray, addresses);
    QTemporaryDir dir;
    writeDataFiles(dir.path(), tree, addresses);

    AddressBook book;
    QVERIFY_OK(LoadAddressBook(book, dir.path()));
    QVERIFY_OK(SaveAddressBook(book, dir.path()));
    QCOMPARE(readFile(dir.filePath(kTreeFile)), tree);
    QCOMPARE(readFile(dir.filePath(kAddressFile)), addresses);
    QCOMPARE(fileNames(dir.path()), QStringList({kTreeFile, kAddressFile}));
}

void TestDataFiles::emptyBook()
{
    QTemporaryDir dir;
    // Old files are replaced by two empty ones.
    writeDataFiles(dir.path(), "A\r\n", "A\r\n");
    AddressBook book;
    QVERIFY_OK(SaveAddressBook(book, dir.path()));
    QCOMPARE(readFile(dir.filePath(kTreeFile)), QByteArray(""));
    QCOMPARE(readFile(dir.filePath(kAddressFile)), QByteArray(""));

    buildTree(book, {"old"});
    QVERIFY_OK(LoadAddressBook(book, dir.path()));
    QVERIFY(book.isEmpty());
    QCOMPARE(book.lines().size(), size_t(0));
}

void TestDataFiles::loadFailures_data()
{
    QTest::addColumn<QByteArray>("tree"); // "-" for no file
    QTest::addColumn<QByteArray>("addresses");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("shape");
    QTest::addColumn<QByteArrayList>("lines");

    using B = QByteArray;
    using L = QByteArrayList;
    using S = QString;
    // clang-format off
    //             tree                    addresses                  error                                     shape         lines
    QTest::newRow("no tree file")
                << B("-")               << B("A\r\n")              << S("Cannot open file eadress.ead")      << B()        << L{};
    QTest::newRow("no address file")
                << B("A\r\n\ta1\r\n")   << B("-")                  << S("Cannot open file urlmail.ead")      << B("A(a1)") << L{};
    QTest::newRow("bad level: address file not read")
                << B("A\r\n\t\ta1\r\n") << B("A\r\nhttp://a1\r\n") << S("Invalid level (2) for item \"a1\"") << B("A")     << L{};
    QTest::newRow("tree file is a folder")
                << B("/")               << B("A\r\n")              << S("Cannot open file eadress.ead")      << B()        << L{};
    QTest::newRow("both files read")
                << B("A\r\n\ta1")       << B("A\r\nhttp://a1")     << S()                                    << B("A(a1)") << L{"A", "http://a1"};
    // clang-format on
}

void TestDataFiles::loadFailures()
{
    QFETCH(QByteArray, tree);
    QFETCH(QByteArray, addresses);
    QFETCH(QString, error);
    QFETCH(QByteArray, shape);
    QFETCH(QByteArrayList, lines);
    QTemporaryDir dir;
    placeFile(dir.filePath(kTreeFile), tree);
    placeFile(dir.filePath(kAddressFile), addresses);

    // Whatever the book held before is replaced, also by a load that ran ahead on a thread of
    // its own into a book of its own.
    for (const bool ahead : {false, true}) {
        AddressBook book;
        buildTree(book, {"old", ">entry"});
        book.setLines({"old", "http://old"});
        LoadReport report;
        const Status s = ahead ? LoadAhead(dir.path(), LoadLimits()).finishInto(book, &report)
                               : LoadAddressBook(book, dir.path(), &report);
        QCOMPARE(s.message(), error);
        QCOMPARE(s.ok(), error.isEmpty());
        QCOMPARE(testsupport::shape(book), shape);
        QCOMPARE(QByteArrayList(book.lines().begin(), book.lines().end()), lines);
        QCOMPARE(report.whole, error.isEmpty());
        QCOMPARE(report.disk.tree.kind == FileOnDisk::Kind::Missing, tree == "-");
    }
}

void TestDataFiles::saveCannotCreate_data()
{
    QTest::addColumn<QString>(
        "blocked"); // the name made a folder, or "" for a folder that is a file
    QTest::addColumn<QString>("error");

    QTest::newRow("folder is a file")
        << QString() << QStringLiteral("Cannot create file eadress.ead");
    QTest::newRow("tree file is a folder")
        << kTreeFile << QStringLiteral("Cannot create file eadress.ead");
    QTest::newRow("address file is a folder")
        << kAddressFile << QStringLiteral("Cannot create file urlmail.ead");
}

void TestDataFiles::saveCannotCreate()
{
    QFETCH(QString, blocked);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QString folder = dir.path();
    if (blocked.isEmpty()) {
        folder = dir.filePath("plain");
        writeFile(folder, "not a folder");
    } else {
        const QString other = blocked == kTreeFile ? kAddressFile : kTreeFile;
        writeFile(dir.filePath(other), "old\r\n");
        QVERIFY(QDir(dir.path()).mkdir(blocked));
    }

    AddressBook book;
    buildTree(book, {"A", ">a1"});
    book.setLines({"A", "http://a1"});
    QTest::ignoreMessage(QtWarningMsg, kSaveReason);
    const Status s = SaveAddressBook(book, folder);
    QVERIFY(!s.ok());
    QCOMPARE(s.message(), error);
    if (!blocked.isEmpty()) {
        const QString other = blocked == kTreeFile ? kAddressFile : kTreeFile;
        QCOMPARE(readFile(dir.filePath(other)), QByteArray("old\r\n"));
        QVERIFY(QFileInfo(dir.filePath(blocked)).isDir());
        QCOMPARE(fileNames(dir.path()).size(), qsizetype(2));
    }
}

void TestDataFiles::saveToReadOnlyFolder()
{
    QTemporaryDir dir;
    writeDataFiles(dir.path(), "old tree\r\n", "old list\r\n");
    ReadOnlyFolder readOnly(dir.path());
    if (!readOnly.blocksWrites())
        QSKIP("running with rights that write into a read-only folder");

    AddressBook book;
    buildTree(book, {"A"});
    book.setLines({"A"});
    const Status s = SaveAddressBook(book, dir.path());
    QCOMPARE(s.message(), QStringLiteral("Cannot create file eadress.ead"));
    QCOMPARE(readFile(dir.filePath(kTreeFile)), QByteArray("old tree\r\n"));
    QCOMPARE(readFile(dir.filePath(kAddressFile)), QByteArray("old list\r\n"));
}

void TestDataFiles::saveFailsMidway_data()
{
    QTest::addColumn<qint64>("room"); // bytes any one file may grow to

    // The tree file below is 3 + 1000 * 6 bytes, the address file 3 + 1000 * 14.
    QTest::newRow("in the tree file") << qint64(2000);
    QTest::newRow("in the address file, tree file complete") << qint64(9000);
}

void TestDataFiles::saveFailsMidway()
{
    QFETCH(qint64, room);
    QTemporaryDir dir;
    writeDataFiles(dir.path(), "old tree\r\n", "old list\r\n");

    AddressBook book;
    std::vector<QByteArray> lines{"A"};
    Node* a = book.appendNode(nullptr, "A");
    for (int i = 0; i < 1000; ++i) {
        book.appendNode(a, "a" + QByteArray::number(i % 10) + "b");
        lines.push_back("http://a" + QByteArray::number(i % 10) + ".cn");
    }
    book.setLines(lines);

    Status s;
    {
        FileSizeLimit limit(room);
        if (!limit.active())
            QSKIP("cannot limit the file size here");
        // The reason goes to the standard error; the box says only "Stream write error".
        QTest::ignoreMessage(QtWarningMsg, kSaveReason);
        s = SaveAddressBook(book, dir.path());
    }
    QCOMPARE(s.message(), QStringLiteral("Stream write error"));
    QCOMPARE(readFile(dir.filePath(kTreeFile)), QByteArray("old tree\r\n"));
    QCOMPARE(readFile(dir.filePath(kAddressFile)), QByteArray("old list\r\n"));
    QCOMPARE(fileNames(dir.path()), QStringList({kTreeFile, kAddressFile}));

    // With room again the same save goes through.
    QVERIFY_OK(SaveAddressBook(book, dir.path()));
    QCOMPARE(readFile(dir.filePath(kTreeFile)).size(), qsizetype(3 + 1000 * 6));
    QCOMPARE(readFile(dir.filePath(kAddressFile)).size(), qsizetype(3 + 1000 * 14));
}

// A save never writes files the next load would refuse: it checks both against the load's
// limits (lowered here) before anything on disk changes, and at the limits the files load back.
void TestDataFiles::saveWithinTheLoadLimits_data()
{
    QTest::addColumn<QByteArray>("name");    // of each of the 1,000 entries
    QTest::addColumn<QByteArray>("address"); // of each
    QTest::addColumn<qint64>("fileBytes");
    QTest::addColumn<qsizetype>("lines");
    QTest::addColumn<QString>("refusal"); // "" when saved

    const QByteArray n20(20, 'n');
    const QByteArray h20(20, 'h');
    // The tree file is 3 + 1000 * (1 + name + 2) bytes, the address file 3 + 1000 * (address +
    // 2); both have 1,001 lines.
    const QString more = QStringLiteral("File %1 would be too large to load again: %2, more than "
                                        "the %3 a load takes. Nothing was saved; the files on "
                                        "disk stay as they were");
    QTest::newRow("the tree file at the byte limit")
        << n20 << QByteArray("h") << qint64(23003) << qsizetype(2000) << QString();
    QTest::newRow("the tree file one byte past it")
        << n20 << QByteArray("h") << qint64(23002) << qsizetype(2000)
        << more.arg(QStringLiteral("eadress.ead"), QStringLiteral("23003 bytes"),
                    QStringLiteral("23002"));
    QTest::newRow("the address file at the byte limit")
        << QByteArray("n") << h20 << qint64(22003) << qsizetype(2000) << QString();
    QTest::newRow("the address file one byte past it")
        << QByteArray("n") << h20 << qint64(22002) << qsizetype(2000)
        << more.arg(QStringLiteral("urlmail.ead"), QStringLiteral("22003 bytes"),
                    QStringLiteral("22002"));
    QTest::newRow("at the line limit")
        << QByteArray("n") << QByteArray("h") << qint64(10000) << qsizetype(1001) << QString();
    QTest::newRow("one line past it")
        << QByteArray("n") << QByteArray("h") << qint64(10000) << qsizetype(1000)
        << more.arg(QStringLiteral("eadress.ead"), QStringLiteral("1001 lines"),
                    QStringLiteral("1000"));
}

void TestDataFiles::saveWithinTheLoadLimits()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, address);
    QFETCH(qint64, fileBytes);
    QFETCH(qsizetype, lines);
    QFETCH(QString, refusal);
    LoadLimits limits;
    limits.fileBytes = fileBytes;
    limits.lines = lines;
    QTemporaryDir dir;
    writeDataFiles(dir.path(), "old tree\r\n", "old list\r\n");

    AddressBook book;
    std::vector<QByteArray> bookLines{"A"};
    Node* a = book.appendNode(nullptr, "A");
    for (int i = 0; i < 1000; ++i) {
        book.appendNode(a, name);
        bookLines.push_back(address);
    }
    book.setLines(bookLines);

    QStringList aside;
    const Status saved = SaveAddressBook(book, dir.path(), OldFiles::KeepCopies, nullptr, limits);
    const Status savedAside = SaveAddressBookAside(book, dir.path(), &aside, limits);
    if (!refusal.isEmpty()) {
        QCOMPARE(saved.message(), refusal);
        QCOMPARE(savedAside.message(), refusal);
        // Nothing on disk changed: no new files, no copies, the old ones as they were.
        QCOMPARE(fileNames(dir.path()), QStringList({kTreeFile, kAddressFile}));
        QCOMPARE(readFile(dir.filePath(kTreeFile)), QByteArray("old tree\r\n"));
        QCOMPARE(readFile(dir.filePath(kAddressFile)), QByteArray("old list\r\n"));
        return;
    }
    QVERIFY_OK(saved);
    QVERIFY_OK(savedAside);
    // The load with the same limits takes the files in whole.
    AddressBook back;
    LoadReport report;
    QVERIFY_OK(LoadAddressBook(back, dir.path(), &report, limits));
    QVERIFY(report.whole);
    QCOMPARE(shape(back), shape(book));
    QCOMPARE(back.lines(), book.lines());
}

void TestDataFiles::binaryFiles()
{
    // Random bytes with a fixed seed, then every byte value: whatever comes out of the load, the
    // address lines hold no breaks or NULs, and saving it gives files that load back the same.
    QRandomGenerator random(1234);
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    for (char& c : noise)
        c = char(random.bounded(256));
    noise[0] = 'x'; // a NUL at the start would end the text at once
    for (int c = 1; c < 256; ++c)
        noise += char(c);
    noise += '\0';

    QTemporaryDir dir;
    writeDataFiles(dir.path(), noise, noise);
    AddressBook book;
    QVERIFY_OK(LoadAddressBook(book, dir.path()));
    QVERIFY(!book.lines().empty());
    for (const QByteArray& line : book.lines())
        QVERIFY(!line.contains('\r') && !line.contains('\n') && !line.contains('\0'));

    QVERIFY_OK(SaveAddressBook(book, dir.path()));
    const QByteArray tree = readFile(dir.filePath(kTreeFile));
    const QByteArray addresses = readFile(dir.filePath(kAddressFile));
    AddressBook again;
    QVERIFY_OK(LoadAddressBook(again, dir.path()));
    QCOMPARE(shape(again), shape(book));
    QCOMPARE(again.lines(), book.lines());
    QVERIFY_OK(SaveAddressBook(again, dir.path()));
    QCOMPARE(readFile(dir.filePath(kTreeFile)), tree);
    QCOMPARE(readFile(dir.filePath(kAddressFile)), addresses);
}

void TestDataFiles::longSingleLine()
{
    const qsizetype size = 10 * 1024 * 1024;
    QByteArray line(size, 'x');
    line.replace(0, 1000, QByteArray(1000, ' ')); // the first line's level does not matter
    QTemporaryDir dir;
    writeDataFiles(dir.path(), line, line);

    AddressBook book;
    QVERIFY_OK(LoadAddressBook(book, dir.path()));
    QCOMPARE(book.nodeCount(), 1);
    QCOMPARE(book.category(0)->text().size(), size - 1000);
    QCOMPARE(book.lines().size(), size_t(1));
    QCOMPARE(book.lines()[0], line);

    QVERIFY_OK(SaveAddressBook(book, dir.path()));
    QCOMPARE(readFile(dir.filePath(kTreeFile)), line.sliced(1000) + "\r\n");
    QCOMPARE(readFile(dir.filePath(kAddressFile)), line + "\r\n");
}

void TestDataFiles::deepTree()
{
    // Each line one level deeper than the last. The file grows with the square of the depth,
    // so the load goes 10,000 levels deep; a book built in memory goes 100,000 deep. Both run
    // on a small stack, where recursion per level would overflow.
    const int fileDepth = 10000;
    QByteArray content;
    content.reserve(qsizetype(fileDepth) * (fileDepth + 5) / 2 + 4 * fileDepth);
    for (int i = 0; i < fileDepth; ++i) {
        content += QByteArray(i, '\t');
        content += "n\r\n";
    }
    QTemporaryDir dir;
    writeDataFiles(dir.path(), content, "");

    Status loaded = Status::failure(QStringLiteral("not run"));
    Status saved = Status::failure(QStringLiteral("not run"));
    int nodes = 0;
    qint64 written = -1;
    const int memoryDepth = 100000;
    onSmallStack([&] {
        auto book = std::make_unique<AddressBook>();
        loaded = LoadAddressBook(*book, dir.path());
        nodes = book->nodeCount();
        saved = SaveAddressBook(*book, dir.path());
        book.reset();

        book = std::make_unique<AddressBook>();
        Node* n = book->appendNode(nullptr, "n");
        for (int i = 1; i < memoryDepth; ++i)
            n = book->appendNode(n, "n");
        CountingDevice sink;
        if (writeTreeFile(*book, sink))
            written = sink.count;
        book.reset();
    });
    QVERIFY_OK(loaded);
    QCOMPARE(nodes, fileDepth);
    QVERIFY_OK(saved);
    QCOMPARE(readFile(dir.filePath(kTreeFile)), content);
    const qint64 tabs = qint64(memoryDepth) * (memoryDepth - 1) / 2;
    QCOMPARE(written, tabs + 3 * qint64(memoryDepth));
}

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
