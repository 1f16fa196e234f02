// A loaded book whose texts share the file bytes saves, after any sequence of edits, exactly the
// bytes a book of separate copies saves after the same edits; copies of its texts outlive it.

#include "storage/DataFiles.h"
#include "support/DataFileNames.h"
#include "support/Files.h"
#include "support/VerifyOk.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace linkbar;
using namespace linkbar::storage;
using namespace testsupport;

using Operations = QList<QByteArrayList>;

namespace {

// Runs lists of edits on a loaded address book, saves it and compares both written files byte for
// byte. A table row holds the two starting files, the edits and the two files expected; apply
// turns the words of an edit into one AddressBook call, and the save goes to a second temporary
// folder. Nodes are named by position, counted from 0 down the tree, so an edit can shift the
// numbers that later edits must use. Two further tests reload a book between edits and read its
// texts after it is destroyed.
const QByteArray kTree = "News\r\n\tSina\r\n\tSohu\r\nSoft\r\n\tYesky\r\n\t\tSub\r\n";
// Line n belongs to node n of the tree above: News 0, Sina 1, Sohu 2, Soft 3, Yesky 4, Sub 5. The
// line of a category repeats its name, so the rows that rename one expect a change in both files.
const QByteArray kAddresses =
    "News\r\nhttp://sina.com.cn\r\nhttp://sohu.com\r\nSoft\r\nhttp://yesky.com\r\nhttp://sub\r\n";

// The position is looked up in the book as it stands now: after node 1 is deleted, Soft answers to
// 2 and no longer to 3. Apart from "-", the text must be a number, since toInt gives 0 for what it
// can't read and that names the first node.
Node* nodeAt(const AddressBook& book, const QByteArray& position)
{
    return position == "-" ? nullptr : book.NodeAt(position.toInt());
}

std::vector<std::pair<QByteArray, QByteArray>> items(const QByteArray& list)
{
    std::vector<std::pair<QByteArray, QByteArray>> result;
    for (const QByteArray& item : list.split(';')) {
        const qsizetype eq = item.indexOf('=');
        result.emplace_back(item.left(eq), item.mid(eq + 1));
    }
    return result;
}

// Applies one edit; nodes are named by their position at that moment ("-": no parent). A failed
// edit is part of the sequence too: it leaves what it leaves.
void apply(AddressBook& book, const QByteArrayList& op)
{
    // The verb decides how many words must follow it. They are indexed without a look at the
    // length, so a row has to supply each one its verb reads.
    const QByteArray& verb = op[0];
    if (verb == "rename") {
        (void)book.RenameNode(nodeAt(book, op[1]), op[2]);
    } else if (verb == "address") {
        (void)book.SetAddress(nodeAt(book, op[1]), op[2]);
    } else if (verb == "add") {
        // Without a parent the new node is a category, which takes a name and no address. The
        // conditional evaluates one branch alone, so {"add", "-", "Cat"} may stop at three words:
        // op[3] is not touched.
        Node* parent = nodeAt(book, op[1]);
        (void)(parent ? book.AddEntry(parent, op[2], op[3]) : book.AddCategory(op[2]));
    } else if (verb == "addfirst") {
        Node* parent = nodeAt(book, op[1]);
        (void)(parent ? book.AddFirstEntry(parent, op[2], op[3]) : book.AddFirstCategory(op[2]));
    } else if (verb == "addentries") {
        (void)book.AddEntries(nodeAt(book, op[1]), items(op[2]));
    } else if (verb == "addfirstentries") {
        (void)book.AddFirstEntries(nodeAt(book, op[1]), items(op[2]));
    } else if (verb == "delete") {
        book.DeleteNode(nodeAt(book, op[1]));
    } else if (verb == "move") {
        (void)book.MoveNode(nodeAt(book, op[1]), nodeAt(book, op[2]), op[3].toInt());
    } else {
        // Catches a misspelt verb in a row, which would otherwise pass as an edit that does
        // nothing. QFAIL marks the test as failed and returns from this function, not from the
        // test that called it.
        QFAIL(qPrintable(QStringLiteral("unknown edit ") + QString::fromLatin1(verb)));
    }
}

// A temporary data folder holding the two files of a book. QTemporaryDir deletes the directory
// along with this object, so the files have to be read while the Folder is in scope.
struct Folder
{
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    void place(const QByteArray& tree, const QByteArray& addresses) const
    {
        writeDataFiles(dir.path(), tree, addresses);
    }
    QByteArray tree() const { return readFile(path(kTreeFile)); }
    QByteArray addresses() const { return readFile(path(kAddressFile)); }
};

} // namespace

// Qt Test runs the private slots as tests, and calls editThenSave_data first to get the rows for
// editThenSave.
class TestEditSave : public QObject
{
    Q_OBJECT
private slots:
    void editThenSave_data();
    void editThenSave();
    void editAcrossReloads();
    void copiesOutliveTheBook();
};

// The column names and types here must match the QFETCH lines of editThenSave. Expected bytes are
// wrapped in QByteArray because a bare literal would be streamed into the row as a QString.
void TestEditSave::editThenSave_data()
{
    QTest::addColumn<QByteArray>("tree");
    QTest::addColumn<QByteArray>("addresses");
    QTest::addColumn<Operations>("operations");
    QTest::addColumn<QByteArray>("savedTree");
    QTest::addColumn<QByteArray>("savedAddresses");

    QTest::newRow("no edits") << kTree << kAddresses << Operations{} << kTree << kAddresses;
    // Renaming entry 1 alters the tree file alone, while renaming category 3 alters its line in
    // both files.
    QTest::newRow("rename an entry and a category")
        << kTree << kAddresses << Operations{{"rename", "1", "Sina2"}, {"rename", "3", "Tools"}}
        << QByteArray("News\r\n\tSina2\r\n\tSohu\r\nTools\r\n\tYesky\r\n\t\tSub\r\n")
        << QByteArray("News\r\nhttp://sina.com.cn\r\nhttp://sohu.com\r\nTools\r\n"
                      "http://yesky.com\r\nhttp://sub\r\n");
    // The second edit replaces a text that an edit put there, where the first replaced one that
    // came from the file. The tree file has to stay as it was.
    QTest::newRow("set an address, twice")
        << kTree << kAddresses
        << Operations{{"address", "2", "mailto:a@b"}, {"address", "2", "mailto:c@d"}} << kTree
        << QByteArray("News\r\nhttp://sina.com.cn\r\nmailto:c@d\r\nSoft\r\nhttp://yesky.com\r\n"
                      "http://sub\r\n");
    QTest::newRow("add an entry and a category")
        << kTree << kAddresses << Operations{{"add", "0", "New", "http://new"}, {"add", "-", "Cat"}}
        << QByteArray("News\r\n\tSina\r\n\tSohu\r\n\tNew\r\nSoft\r\n\tYesky\r\n\t\tSub\r\nCat\r\n")
        << QByteArray("News\r\nhttp://sina.com.cn\r\nhttp://sohu.com\r\nhttp://new\r\nSoft\r\n"
                      "http://yesky.com\r\nhttp://sub\r\nCat\r\n");
    // Soft is still node 3 when F goes in. The new category comes last in the list because it
    // would push Soft to 4.
    QTest::newRow("add first") << kTree << kAddresses
                               << Operations{{"addfirst", "3", "F", "http://f"},
                                             {"addfirst", "-", "First"}}
                               << QByteArray("First\r\nNews\r\n\tSina\r\n\tSohu\r\nSoft\r\n\tF\r\n"
                                             "\tYesky\r\n\t\tSub\r\n")
                               << QByteArray("First\r\nNews\r\nhttp://sina.com.cn\r\n"
                                             "http://sohu.com\r\nSoft\r\nhttp://f\r\n"
                                             "http://yesky.com\r\nhttp://sub\r\n");
    // Deleting Yesky takes its child Sub along, and the address lines of both go too.
    QTest::newRow("delete a subtree")
        << kTree << kAddresses << Operations{{"delete", "4"}}
        << QByteArray("News\r\n\tSina\r\n\tSohu\r\nSoft\r\n")
        << QByteArray("News\r\nhttp://sina.com.cn\r\nhttp://sohu.com\r\nSoft\r\n");
    // The words after the verb are the node, its new parent and its place among that parent's
    // children. Yesky goes to place 0 under News and brings Sub, and the two address lines move
    // with them.
    QTest::newRow("move a subtree up") << kTree << kAddresses << Operations{{"move", "4", "0", "0"}}
                                       << QByteArray("News\r\n\tYesky\r\n\t\tSub\r\n\tSina\r\n"
                                                     "\tSohu\r\nSoft\r\n")
                                       << QByteArray("News\r\nhttp://yesky.com\r\nhttp://sub\r\n"
                                                     "http://sina.com.cn\r\nhttp://sohu.com\r\n"
                                                     "Soft\r\n");
    QTest::newRow("move a category first")
        << kTree << kAddresses << Operations{{"move", "3", "-", "0"}}
        << QByteArray("Soft\r\n\tYesky\r\n\t\tSub\r\nNews\r\n\tSina\r\n\tSohu\r\n")
        << QByteArray("Soft\r\nhttp://yesky.com\r\nhttp://sub\r\nNews\r\nhttp://sina.com.cn\r\n"
                      "http://sohu.com\r\n");
    // With Sina gone, Soft is node 2 and its subtree ends at 4, so the added entry becomes node 5,
    // which the rename then finds.
    QTest::newRow("delete, then add into the freed room")
        << kTree << kAddresses
        << Operations{{"delete", "1"}, {"add", "2", "A", "http://a"}, {"rename", "5", "B"}}
        << QByteArray("News\r\n\tSohu\r\nSoft\r\n\tYesky\r\n\t\tSub\r\n\tB\r\n")
        << QByteArray("News\r\nhttp://sohu.com\r\nSoft\r\nhttp://yesky.com\r\nhttp://sub\r\n"
                      "http://a\r\n");
    // Entries put first one after another end up reversed: X goes in, then Y in front of it. Those
    // two push Soft from 3 to 5, the parent named by the second edit.
    QTest::newRow("many at once")
        << kTree << kAddresses
        << Operations{{"addfirstentries", "0", "X=http://x;Y=http://y"},
                      {"addentries", "5", "P=http://p;Q=http://q"}}
        << QByteArray("News\r\n\tY\r\n\tX\r\n\tSina\r\n\tSohu\r\nSoft\r\n\tYesky\r\n\t\tSub\r\n"
                      "\tP\r\n\tQ\r\n")
        << QByteArray("News\r\nhttp://y\r\nhttp://x\r\nhttp://sina.com.cn\r\nhttp://sohu.com\r\n"
                      "Soft\r\nhttp://yesky.com\r\nhttp://sub\r\nhttp://p\r\nhttp://q\r\n");
    // The new entry E is node 3 and moves to the front of N. The first delete removes N with its
    // entries, which makes Soft node 0 for the second; the book is then empty and has to accept
    // new nodes.
    QTest::newRow("every kind, then everything deleted")
        << kTree << kAddresses
        << Operations{{"rename", "0", "N"},    {"address", "1", "x"},   {"add", "0", "E", "e"},
                      {"move", "3", "0", "0"}, {"delete", "0"},         {"delete", "0"},
                      {"add", "-", "Only"},    {"add", "0", "One", "1"}}
        << QByteArray("Only\r\n\tOne\r\n") << QByteArray("Only\r\n1\r\n");
    // Two address lines serve six nodes. Node 1 has a line and can be changed, but the rename of
    // category 3, which has none, leaves the name Soft. The added entry shows up in the tree while
    // the address file gets no line for it.
    QTest::newRow("address list too short")
        << kTree << QByteArray("News\r\nhttp://sina.com.cn\r\n")
        << Operations{{"address", "1", "http://x"}, {"rename", "3", "T"}, {"add", "0", "N", "a"}}
        << QByteArray("News\r\n\tSina\r\n\tSohu\r\n\tN\r\nSoft\r\n\tYesky\r\n\t\tSub\r\n")
        << QByteArray("News\r\nhttp://x\r\n");
    // The explicit length of 14 carries the bytes past the NUL into the array; built from the bare
    // literal it would end there. A lone CR is read as a break and saved as CR LF, and a leading
    // space is saved as a tab.
    QTest::newRow("CR breaks, spaces as levels, NUL ends the text")
        << QByteArray("A\r B\r\tC\r\0junk\r", 14) << QByteArray("A\rb\rc\r")
        << Operations{{"rename", "1", "Bee"}} << QByteArray("A\r\n\tBee\r\n\tC\r\n")
        << QByteArray("A\r\nb\r\nc\r\n");
    QTest::newRow("GBK names") << QByteArray("\xd0\xc2\xce\xc5\r\n\t\xcb\xd1\xba\xfc\r\n")
                               << QByteArray("\xd0\xc2\xce\xc5\r\nhttp://sohu\r\n")
                               << Operations{{"rename", "0", "\xc8\xed\xbc\xfe"}}
                               << QByteArray("\xc8\xed\xbc\xfe\r\n\t\xcb\xd1\xba\xfc\r\n")
                               << QByteArray("\xc8\xed\xbc\xfe\r\nhttp://sohu\r\n");
    // Item c stands at level 3 right after b at level 1. A and b stay in the book and can still be
    // edited, and c is not saved.
    QTest::newRow("invalid level keeps the nodes before it")
        << QByteArray("A\r\n\tb\r\n\t\t\tc\r\n") << QByteArray()
        << Operations{{"rename", "1", "bb"}} << QByteArray("A\r\n\tbb\r\n") << QByteArray();
}

void TestEditSave::editThenSave()
{
    QFETCH(QByteArray, tree);
    QFETCH(QByteArray, addresses);
    QFETCH(Operations, operations);
    QFETCH(QByteArray, savedTree);
    QFETCH(QByteArray, savedAddresses);

    Folder folder;
    folder.place(tree, addresses);
    // The result of the load below is dropped on purpose, since a row may hold a tree that is not
    // accepted in full. What counts is the book left behind.
    AddressBook book;
    (void)LoadAddressBook(book, folder.dir.path());
    for (const QByteArrayList& op : operations)
        apply(book, op);
    // Saving to a fresh folder means the bytes compared below come from this save and not from the
    // files that were loaded.
    Folder out;
    QVERIFY_OK(SaveAddressBook(book, out.dir.path()));
    QCOMPARE(out.tree(), savedTree);
    QCOMPARE(out.addresses(), savedAddresses);
}

// A book loaded again drops what it held, nodes made from the room of the old ones included.
void TestEditSave::editAcrossReloads()
{
    Folder folder;
    folder.place(kTree, kAddresses);
    AddressBook book;
    QVERIFY_OK(LoadAddressBook(book, folder.dir.path()));
    apply(book, {"delete", "4"});
    // The delete left Soft at 3, and this entry takes that position, so Soft is 4 in the files
    // saved next.
    apply(book, {"add", "0", "New", "http://new"});
    QVERIFY_OK(SaveAddressBook(book, folder.dir.path()));
    QVERIFY_OK(LoadAddressBook(book, folder.dir.path()));
    // Node 3 is now New. This rename and the move after it are not saved, so the next load must
    // bring back New, under its old name and as the last entry of News.
    apply(book, {"rename", "3", "Last"});
    apply(book, {"move", "3", "0", "0"});
    QVERIFY_OK(LoadAddressBook(book, folder.dir.path()));
    apply(book, {"rename", "4", "Tools"});
    Folder out;
    QVERIFY_OK(SaveAddressBook(book, out.dir.path()));
    QCOMPARE(out.tree(), QByteArray("News\r\n\tSina\r\n\tSohu\r\n\tNew\r\nTools\r\n"));
    QCOMPARE(
        out.addresses(),
        QByteArray("News\r\nhttp://sina.com.cn\r\nhttp://sohu.com\r\nhttp://new\r\nTools\r\n"));
}

// Texts and addresses taken from a book stay readable after the book is loaded again and after
// it is gone.
void TestEditSave::copiesOutliveTheBook()
{
    Folder folder;
    folder.place(kTree, kAddresses);
    // Held by pointer so that the book can be destroyed in the middle of the test, while the
    // copies are still in scope.
    auto book = std::make_unique<AddressBook>();
    QVERIFY_OK(LoadAddressBook(*book, folder.dir.path()));
    // The three values are held as objects of their own, not as references into the book, and
    // reach its bytes by three routes: a node's text, an address line and an address lookup.
    const QByteArray text = book->NodeAt(1)->text();
    const QByteArray line = book->lines()[2];
    const AddressBook::AddressResult address = book->GetAddress(book->NodeAt(4));
    QVERIFY_OK(LoadAddressBook(*book, folder.dir.path()));
    book.reset();
    QCOMPARE(text, QByteArray("Sina"));
    QCOMPARE(line, QByteArray("http://sohu.com"));
    QCOMPARE(address.address, QByteArray("http://yesky.com"));
    // An address handed out ends with a NUL, as C functions that open it expect.
    QCOMPARE(address.address.constData()[address.address.size()], '\0');
}

// No GUI application is needed. The moc output is included below because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEditSave)
#include "tst_editsave.moc"
