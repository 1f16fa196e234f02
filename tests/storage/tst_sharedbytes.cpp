// Parts of a loaded file share its bytes: each part reads as its own slice, embedded NULs
// included, and does not end in a NUL; parts and copies outlive the whole, the book and a reload;
// an edit of one part copies it and touches nothing else; and once every part is gone the whole
// is the only holder of its bytes again (a reference too many leaks, one too few frees early,
// which AddressSanitizer reports).

#include "storage/AddressFile.h"
#include "storage/SharedBytes.h"
#include "storage/TreeFile.h"
#include "support/VerifyOk.h"

#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

using namespace linkbar;
using namespace linkbar::storage;

namespace {

struct Slice
{
    qsizetype from;
    qsizetype size;
};

using Slices = std::vector<Slice>;

// Every `step` bytes a part of `size` bytes, `count` times.
Slices every(qsizetype step, qsizetype size, int count)
{
    Slices slices;
    for (int i = 0; i < count; ++i)
        slices.push_back({step * i, size});
    return slices;
}

std::vector<QByteArray> partsOf(const QByteArray& whole, const Slices& slices)
{
    SharedBytes shared(whole);
    std::vector<QByteArray> parts;
    for (const Slice& s : slices)
        parts.push_back(shared.part(QByteArrayView(whole).sliced(s.from, s.size)));
    return parts;
}

const QByteArray kTree = "News\r\n\tSina\r\n\tSohu\r\nSoft\r\n\tYesky\r\n";
const QByteArray kAddresses = "News\r\nhttp://sina\r\nhttp://sohu\r\nSoft\r\nhttp://yesky\r\n";

} // namespace

Q_DECLARE_METATYPE(Slices)

class TestSharedBytes : public QObject
{
    Q_OBJECT

private slots:
    void parts_data();
    void parts();
    void edits_data();
    void edits();
    void bookTexts_data();
    void bookTexts();
};

void TestSharedBytes::parts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<Slices>("slices");

    const QByteArray lines = "News\r\nhttp://sina\r\n";
    QTest::newRow("lines") << lines << false << Slices{{0, 4}, {6, 11}};
    QTest::newRow("the whole") << lines << false << Slices{{0, lines.size()}};
    QTest::newRow("embedded NULs")
        << QByteArray("a\0b\r\n\0\0c\0", 9) << false << Slices{{0, 3}, {5, 4}, {6, 1}};
    QTest::newRow("empty parts") << lines << false << Slices{{0, 0}, {4, 0}, {lines.size(), 0}};
    QTest::newRow("overlapping parts") << lines << false << Slices{{0, 6}, {2, 10}, {2, 10}};
    const QByteArray many(20000, 'x');
    QTest::newRow("one batch of references") << many << false << every(4, 3, 4096);
    QTest::newRow("more than one batch") << many << false << every(2, 3, 9000);
    QTest::newRow("raw data") << QByteArray::fromRawData(lines.constData(), lines.size()) << true
                              << Slices{{0, 4}, {6, 11}};
}

void TestSharedBytes::parts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, raw);
    QFETCH(Slices, slices);

    // The whole as a load holds it: bytes of its own, which nothing else shares.
    QByteArray whole = raw ? bytes : QByteArray(bytes.constData(), bytes.size());
    const QByteArray copy(bytes.constData(), bytes.size());
    const auto expected = [&](size_t i) { return copy.sliced(slices[i].from, slices[i].size); };
    const bool anyShared = !raw && std::any_of(slices.begin(), slices.end(),
                                               [](const Slice& s) { return s.size > 0; });

    std::vector<QByteArray> parts = partsOf(whole, slices);
    QCOMPARE(parts.size(), slices.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        const Slice& s = slices[i];
        QCOMPARE(parts[i], expected(i));
        const bool shares = !raw && s.size > 0;
        QCOMPARE(parts[i].constData() == whole.constData() + s.from, shares);
        // A shared part runs on into the whole's next byte: it does not end in a NUL of its own.
        if (shares && s.from + s.size < whole.size())
            QCOMPARE(parts[i].constData()[s.size], whole.constData()[s.from + s.size]);
    }
    // Each part holds one reference to the whole's bytes, and only while it lives.
    if (!raw) {
        QCOMPARE(whole.isDetached(), !anyShared);
        parts.clear();
        QVERIFY(whole.isDetached());
    }

    // Parts outlive the whole; copies of them outlive the parts.
    parts = partsOf(whole, slices);
    const std::vector<QByteArray> copies(parts.begin(), parts.end());
    whole = QByteArray();
    for (size_t i = 0; i < parts.size(); ++i)
        QCOMPARE(parts[i], expected(i));
    parts.clear();
    for (size_t i = 0; i < copies.size(); ++i)
        QCOMPARE(copies[i], expected(i));
}

void TestSharedBytes::edits_data()
{
    QTest::addColumn<QByteArray>("edit");
    QTest::addColumn<bool>("alone"); // the edited part is the last holder of the bytes
    QTest::addColumn<QByteArray>("edited");

    for (bool alone : {false, true}) {
        const char* suffix = alone ? ", the last holder" : "";
        QTest::addRow("append%s", suffix) << QByteArray("append") << alone << QByteArray("Sina.");
        QTest::addRow("change a byte%s", suffix)
            << QByteArray("set") << alone << QByteArray("Xina");
        QTest::addRow("grow%s", suffix)
            << QByteArray("resize") << alone << QByteArray("Sina\0\0\0\0", 8);
        QTest::addRow("clear%s", suffix) << QByteArray("clear") << alone << QByteArray();
    }
}

void TestSharedBytes::edits()
{
    QFETCH(QByteArray, edit);
    QFETCH(bool, alone);
    QFETCH(QByteArray, edited);

    QByteArray whole = "News\r\nSina\r\nSohu\r\n";
    std::vector<QByteArray> parts = partsOf(whole, {{0, 4}, {6, 4}, {12, 4}});
    QByteArray part = parts[1];
    if (alone) {
        parts.clear();
        whole = QByteArray();
    }
    if (edit == "append")
        part.append('.');
    else if (edit == "set")
        part[0] = 'X';
    else if (edit == "resize")
        part.resize(8, '\0');
    else
        part.clear();
    QCOMPARE(part, edited);
    if (!alone) {
        QCOMPARE(whole, QByteArray("News\r\nSina\r\nSohu\r\n"));
        QCOMPARE(parts[0], QByteArray("News"));
        QCOMPARE(parts[1], QByteArray("Sina"));
        QCOMPARE(parts[2], QByteArray("Sohu"));
    }
}

void TestSharedBytes::bookTexts_data()
{
    QTest::addColumn<QByteArray>("fate");

    QTest::newRow("the file's bytes let go") << QByteArray("drop files");
    QTest::newRow("the book loaded again") << QByteArray("reload");
    QTest::newRow("the book gone") << QByteArray("destroy");
    QTest::newRow("the nodes and lines edited") << QByteArray("edit");
    QTest::newRow("the nodes deleted") << QByteArray("delete");
    QTest::newRow("the lines copied, then the book gone") << QByteArray("copy");
}

// The texts and lines a book hands out stay as they were whatever becomes of the book.
void TestSharedBytes::bookTexts()
{
    QFETCH(QByteArray, fate);

    QByteArray tree(kTree.constData(), kTree.size());
    QByteArray addresses(kAddresses.constData(), kAddresses.size());
    auto book = std::make_unique<AddressBook>();
    QVERIFY_OK(readTreeFileShared(*book, tree));
    book->setLines(readAddressFileShared(addresses));
    const QByteArray text = book->NodeAt(1)->text();
    const QByteArray line = book->lines()[2];
    QCOMPARE(text.constData(), tree.constData() + 7); // shared, not copied
    QCOMPARE(line.constData(), addresses.constData() + 19);

    if (fate == "drop files") {
        tree = QByteArray();
        addresses = QByteArray();
        QCOMPARE(book->NodeAt(2)->text(), QByteArray("Sohu"));
        QCOMPARE(book->lines()[4], QByteArray("http://yesky"));
    } else if (fate == "reload") {
        book->clearTree();
        QVERIFY_OK(readTreeFileShared(*book, QByteArray("Other\r\n")));
        book->setLines(readAddressFileShared(QByteArray("Other\r\n")));
    } else if (fate == "destroy") {
        book.reset();
    } else if (fate == "edit") {
        QVERIFY_OK(book->RenameNode(book->NodeAt(1), "Sina News"));
        QVERIFY_OK(book->SetAddress(book->NodeAt(2), "http://sohu.com"));
        QCOMPARE(book->NodeAt(1)->text(), QByteArray("Sina News"));
        QCOMPARE(book->lines()[2], QByteArray("http://sohu.com"));
        QCOMPARE(tree, kTree);
        QCOMPARE(addresses, kAddresses);
    } else if (fate == "copy") {
        // As a save in the background takes them: the copy keeps the lines as they were.
        const AddressLines copy = book->lines();
        QVERIFY_OK(book->SetAddress(book->NodeAt(2), "http://sohu.com"));
        book.reset();
        tree = QByteArray();
        addresses = QByteArray();
        QCOMPARE(copy.toVector(), std::vector<QByteArray>({"News", "http://sina", "http://sohu",
                                                           "Soft", "http://yesky"}));
    } else {
        book->DeleteNode(book->NodeAt(0));
        QCOMPARE(book->NodeAt(0)->text(), QByteArray("Soft"));
    }
    QCOMPARE(text, QByteArray("Sina"));
    QCOMPARE(line, QByteArray("http://sohu"));
}

QTEST_GUILESS_MAIN(TestSharedBytes)
#include "tst_sharedbytes.moc"
