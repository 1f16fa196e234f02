// The fast line-break search and count and the line splitter built on them, against a plain
// byte-by-byte reading of the same rules, on every seed file of the fuzz corpus and on made-up edge
// cases.

#include "PlainSplit.h"
#include "storage/LineBreaks.h"
#include "storage/LineSplitter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>
#include <vector>

using namespace linkbar;

namespace {

// Checks the fast line-break search and the splitter against simple readings of the same bytes. A
// corpus file or made-up row goes through compareSearches, which tries many ranges inside it, and
// is then split and counted as a whole and compared with plainSplit. The search here returns stop
// when it meets no break.
const char* plainBreak(const char* p, const char* stop)
{
    while (p != stop && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

// Every search from every start, to every end near it, finds what the plain search finds.
void compareSearches(const QByteArray& bytes)
{
    const char* const data = bytes.constData();
    const qsizetype size = bytes.size();
    // Starting at size as well tries the empty range. Since the count rescans the rest of the data
    // from each start, the work grows with the square of the size, so inputs should stay small.
    for (qsizetype from = 0; from <= size; ++from) {
        // The ends 15 and 17 bytes on give ranges just below and just above 16 bytes; min keeps
        // them inside the data.
        for (qsizetype to : {size, std::min(size, from + 15), std::min(size, from + 17)}) {
            const char* expected = plainBreak(data + from, data + to);
            QCOMPARE(storage::findLineBreak(data + from, data + to), expected);
            QCOMPARE(storage::findLineBreakPortable(data + from, data + to), expected);
            QCOMPARE(storage::countLineBreaks(data + from, data + to),
                     storage::countLineBreaksPortable(data + from, data + to));
        }
    }
}

} // namespace

class TestLineScanner : public QObject
{
    Q_OBJECT

private slots:
    void corpus_data();
    void corpus();
    void madeUp_data();
    void madeUp();
};

void TestLineScanner::corpus_data()
{
    QTest::addColumn<QString>("path");
    QDirIterator it(QStringLiteral(LINKBAR_FUZZ_CORPUS), QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QTest::newRow(qPrintable(QDir(QStringLiteral(LINKBAR_FUZZ_CORPUS)).relativeFilePath(path)))
            << path;
        ++files;
    }
    // A wrong or empty corpus folder fails here instead of testing nothing.
    QVERIFY2(files > 0, "no corpus files found");
}

void TestLineScanner::corpus()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    compareSearches(bytes);
    const std::vector<QByteArray> lines = storage::LineSplitter::split(bytes);
    QVERIFY(lines == plainSplit(bytes));
    // The count is made without the list of lines, so it must agree with the list's size.
    QCOMPARE(storage::LineSplitter::count(bytes), qsizetype(lines.size()));
}

void TestLineScanner::madeUp_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    // The breaks sit at offsets 15, 32 and 50, then in a mixed run. The shifting starts of
    // compareSearches bring them to other places in a block.
    QTest::newRow("break at each place of a block")
        << QByteArray("0123456789abcde\r0123456789abcdef\n0123456789abcdefg\r\n\n\r\r\n\n\r");
    QTest::newRow("long line, no break") << QByteArray(100, 'x');
    QTest::newRow("break after a long line") << QByteArray(63, 'x') + "\n" + QByteArray(64, 'y');
    // 0x8d and 0x8a are CR and LF with the top bit set and must not pass for breaks.
    QTest::newRow("high bytes") << QByteArray("\x8d\x0a\x8a\x0d\xff\xfe\x0d\x0a\xb0\xa1", 10);
    // The NUL is added as an array of length 1, because a literal would end at it.
    QTest::newRow("NUL in the second block") << QByteArray(20, 'a') + QByteArray(1, '\0') + "b\r\n";
    // The first CR is byte 15 and its LF byte 16, so the pair straddles a 16-byte boundary.
    QTest::newRow("CR LF across blocks")
        << QByteArray(15, 'a') + "\r\n" + QByteArray(14, 'b') + "\r\r\n";
    QTest::newRow("CR ends a block, CR begins the next")
        << QByteArray(15, 'a') + "\r\r" + QByteArray(30, 'b') + "\n";
    QTest::newRow("only breaks") << QByteArray("\r\n\n\r\r\r\n\n\n\r\n\r\r\n\r\n\n\r\n\r");
}

void TestLineScanner::madeUp()
{
    QFETCH(QByteArray, bytes);
    compareSearches(bytes);
    QVERIFY(storage::LineSplitter::split(bytes) == plainSplit(bytes));
    QCOMPARE(storage::LineSplitter::count(bytes), qsizetype(plainSplit(bytes).size()));
}

QTEST_GUILESS_MAIN(TestLineScanner)
#include "tst_linescanner.moc"
