#include "model/AddressBook.h"
#include "support/BookShape.h"
#include "support/FixtureBook.h"
#include "support/VerifyOk.h"

#include <QtTest>

using namespace linkbar;
using testsupport::require;
using testsupport::shape;

namespace {

QByteArray lines(const AddressBook& b)
{
    QByteArray out;
    for (size_t i = 0; i < b.lines().size(); ++i) {
        if (i)
            out += '|';
        out += b.lines()[i];
    }
    return out;
}

// Categories A (a1, a2) and B (b1), in step.
void fillExample(AddressBook& b)
{
    Node* a = require(b.AddCategory("A"));
    require(b.AddEntry(a, "a1", "http://a1"));
    require(b.AddEntry(a, "a2", "http://a2"));
    Node* bb = require(b.AddCategory("B"));
    require(b.AddEntry(bb, "b1", "mailto:b1"));
}

} // namespace

class TestAddressBook : public QObject
{
    Q_OBJECT
private slots:
    void addCategoryToEmptyBook();
    void positionsFollowPreOrder();
    void addEntryShiftsLaterLines();
    void addFirstEntryReversesOrder();
    void addFirstEntriesMatchesOneAtATime();
    void deleteCategoryRemovesItsLines();
    void deleteAtAnyDepth();
    void renameOnlyChangesCategoryLines();
    void findLastByText();
    void imagesOfAddedNodes();
    void failuresOutOfStep_data();
    void failuresOutOfStep();
    void deepTreeDoesNotRecurse();
};

void TestAddressBook::addCategoryToEmptyBook()
{
    AddressBook b;
    auto r = b.AddCategory("新建分类");
    QVERIFY_OK(r);
    QCOMPARE(b.NodePosition(r.node), 0);
    QCOMPARE(lines(b), QByteArray("新建分类"));
}

void TestAddressBook::positionsFollowPreOrder()
{
    AddressBook b;
    fillExample(b);
    const Node* a = b.category(0);
    const Node* bb = b.category(1);
    QCOMPARE(b.NodePosition(a), 0);
    QCOMPARE(b.NodePosition(a->child(0)), 1);
    QCOMPARE(b.NodePosition(a->child(1)), 2);
    QCOMPARE(b.NodePosition(bb), 3);
    QCOMPARE(b.NodePosition(bb->child(0)), 4);
    QCOMPARE(b.nodeCount(), 5);
}

void TestAddressBook::addEntryShiftsLaterLines()
{
    AddressBook b;
    fillExample(b);
    auto r = b.AddEntry(b.category(0), "a3", "http://a3");
    QVERIFY_OK(r);
    QCOMPARE(b.NodePosition(r.node), 3);
    QCOMPARE(lines(b), QByteArray("A|http://a1|http://a2|http://a3|B|mailto:b1"));
    QCOMPARE(shape(b), QByteArray("A(a1,a2,a3),B(b1)"));
}

void TestAddressBook::addFirstEntryReversesOrder()
{
    AddressBook b;
    Node* c = require(b.AddCategory("C"));
    require(b.AddCategory("D"));
    for (const char* s : {"x", "y", "z"})
        QVERIFY_OK(b.AddFirstEntry(c, s, QByteArray("@") + s));
    QCOMPARE(shape(b), QByteArray("C(z,y,x),D"));
    QCOMPARE(lines(b), QByteArray("C|@z|@y|@x|D"));
    auto first = b.AddFirstCategory("F");
    QCOMPARE(b.NodePosition(first.node), 0);
    QCOMPARE(lines(b), QByteArray("F|C|@z|@y|@x|D"));
}

void TestAddressBook::addFirstEntriesMatchesOneAtATime()
{
    const std::vector<std::pair<QByteArray, QByteArray>> items{{"x", "1"}, {"y", "2"}, {"z", "3"}};
    AddressBook one, bulk;
    for (AddressBook* b : {&one, &bulk}) {
        fillExample(*b);
        require(b->AddFirstCategory("F"));
    }
    for (const auto& it : items)
        require(one.AddFirstEntry(one.category(0), it.first, it.second));
    QVERIFY_OK(bulk.AddFirstEntries(bulk.category(0), items));
    QCOMPARE(shape(bulk), shape(one));
    QCOMPARE(lines(bulk), lines(one));
    QCOMPARE(bulk.nodeCount(), one.nodeCount());

    // Out of step (no lines at all): the nodes still arrive and the failure is the same.
    AddressBook bad;
    bad.appendNode(nullptr, "F");
    Status s = bad.AddFirstEntries(bad.category(0), items);
    QVERIFY(!s.ok());
    QCOMPARE(s.message(), QStringLiteral("Unable to insert a line"));
    QCOMPARE(shape(bad), QByteArray("F(z,y,x)"));
}

void TestAddressBook::deleteCategoryRemovesItsLines()
{
    AddressBook b;
    fillExample(b);
    b.DeleteNode(b.category(0));
    QCOMPARE(shape(b), QByteArray("B(b1)"));
    QCOMPARE(lines(b), QByteArray("B|mailto:b1"));
    QCOMPARE(b.nodeCount(), 2);
    b.DeleteNode(b.category(0)->child(0));
    QCOMPARE(lines(b), QByteArray("B"));
}

void TestAddressBook::deleteAtAnyDepth()
{
    // A tree file may hold deeper nodes than the commands build.
    AddressBook b;
    Node* a = b.appendNode(nullptr, "A");
    Node* e = b.appendNode(a, "e");
    b.appendNode(b.appendNode(e, "f"), "g");
    b.appendNode(a, "h");
    b.setLines({"A", "e", "f", "g", "h"});
    b.DeleteNode(e);
    QCOMPARE(shape(b), QByteArray("A(h)"));
    QCOMPARE(lines(b), QByteArray("A|h"));
}

void TestAddressBook::renameOnlyChangesCategoryLines()
{
    AddressBook b;
    fillExample(b);
    QVERIFY_OK(b.RenameNode(b.category(0)->child(0), "renamed"));
    QCOMPARE(lines(b), QByteArray("A|http://a1|http://a2|B|mailto:b1"));
    QVERIFY_OK(b.RenameNode(b.category(1), ""));
    QCOMPARE(lines(b), QByteArray("A|http://a1|http://a2||mailto:b1"));
    QCOMPARE(shape(b), QByteArray("A(renamed,a2),(b1)"));
    QVERIFY_OK(b.SetAddress(b.category(1)->child(0), "mailto:new"));
    QCOMPARE(b.GetAddress(b.category(1)->child(0)).address, QByteArray("mailto:new"));
}

void TestAddressBook::findLastByText()
{
    AddressBook b;
    fillExample(b);
    QCOMPARE(b.FindLastByText("zz"), nullptr);
    Node* later = require(b.AddEntry(b.category(1), "A", "x"));
    QCOMPARE(b.FindLastByText("A"), later);
    QCOMPARE(b.FindLastByText("a"), nullptr);
}

void TestAddressBook::imagesOfAddedNodes()
{
    AddressBook b;
    fillExample(b);
    QCOMPARE(b.category(0)->imageIndex(), 0);
    QCOMPARE(b.category(0)->selectedImageIndex(), 0);
    QCOMPARE(b.category(0)->child(0)->imageIndex(), 1);
    QCOMPARE(b.category(0)->child(0)->selectedImageIndex(), 2);
}

// The data files can leave the address list shorter than the tree; the operations then fail
// with these messages.
void TestAddressBook::failuresOutOfStep_data()
{
    QTest::addColumn<int>("lineCount"); // lines kept of the five in step
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("shapeAfter");
    QTest::addColumn<QByteArray>("linesAfter");

    using B = QByteArray;
    // clang-format off
    //             lines    operation        message                           shape after                lines after
    QTest::newRow("get beyond end")
                << 2     << "get b1"      << "List index out of bounds (4)" << B("A(a1,a2),B(b1)")     << B("A|http://a1");
    QTest::newRow("set at end appends")
                << 4     << "set b1"      << ""                             << B("A(a1,a2),B(b1)")     << B("A|http://a1|http://a2|B|new");
    QTest::newRow("set beyond end")
                << 3     << "set b1"      << "Unable to insert a line"      << B("A(a1,a2),B(b1)")     << B("A|http://a1|http://a2");
    QTest::newRow("rename category beyond end keeps text")
                << 2     << "rename B"    << "Unable to insert a line"      << B("A(a1,a2),B(b1)")     << B("A|http://a1");
    QTest::newRow("rename entry needs no line")
                << 0     << "rename b1"   << ""                             << B("A(a1,a2),B(new)")    << B("");
    QTest::newRow("add entry keeps node")
                << 2     << "add under B" << "Unable to insert a line"      << B("A(a1,a2),B(b1,new)") << B("A|http://a1");
    QTest::newRow("delete beyond end removes what is there")
                << 4     << "delete B"    << ""                             << B("A(a1,a2)")           << B("A|http://a1|http://a2");
    // clang-format on
}

void TestAddressBook::failuresOutOfStep()
{
    QFETCH(int, lineCount);
    QFETCH(QString, operation);
    QFETCH(QString, message);
    QFETCH(QByteArray, shapeAfter);
    QFETCH(QByteArray, linesAfter);

    AddressBook b;
    fillExample(b);
    std::vector<QByteArray> kept(b.lines().begin(), b.lines().begin() + lineCount);
    b.setLines(kept);
    Node* B = b.category(1);
    Node* b1 = B->child(0);

    Status s;
    if (operation == "get b1")
        s = b.GetAddress(b1).status;
    else if (operation == "set b1")
        s = b.SetAddress(b1, "new");
    else if (operation == "rename B")
        s = b.RenameNode(B, "new");
    else if (operation == "rename b1")
        s = b.RenameNode(b1, "new");
    else if (operation == "add under B")
        s = b.AddEntry(B, "new", "addr").status;
    else if (operation == "delete B")
        b.DeleteNode(B);

    QCOMPARE(s.message(), message);
    QCOMPARE(s.ok(), message.isEmpty());
    QCOMPARE(shape(b), shapeAfter);
    QCOMPARE(lines(b), linesAfter);
}

void TestAddressBook::deepTreeDoesNotRecurse()
{
    const int depth = 200000;
    auto b = std::make_unique<AddressBook>();
    Node* n = b->appendNode(nullptr, "0");
    for (int i = 1; i < depth; ++i)
        n = b->appendNode(n, "x");
    b->setLines(std::vector<QByteArray>(size_t(depth), "l"));
    QCOMPARE(b->NodePosition(n), depth - 1);
    QCOMPARE(b->FindLastByText("0"), b->category(0));
    b->DeleteNode(b->category(0)->child(0));
    QCOMPARE(b->nodeCount(), 1);
    QCOMPARE(b->lines().size(), size_t(1));
    n = b->category(0);
    for (int i = 1; i < depth; ++i)
        n = b->appendNode(n, "y");
    b.reset(); // the destructor must not recurse either
}

QTEST_APPLESS_MAIN(TestAddressBook)
#include "tst_addressbook.moc"
