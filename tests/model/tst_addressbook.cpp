#include "model/AddressBook.h"
#include "model/AddressBookObserver.h"
#include "support/BookShape.h"
#include "support/FixtureBook.h"
#include "support/VerifyOk.h"

#include <QtTest>
#include <algorithm>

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

// Categories A (a1, a2, a3), B (b1 holding c1) and C; a category's line is its name and an
// entry's line its name after "@", so that every line says whose it is.
void fillMovable(AddressBook& b)
{
    Node* a = require(b.AddCategory("A"));
    for (const char* name : {"a1", "a2", "a3"})
        require(b.AddEntry(a, name, QByteArray("@") + name));
    Node* bb = require(b.AddCategory("B"));
    Node* b1 = require(b.AddEntry(bb, "b1", "@b1"));
    require(b.AddEntry(b1, "c1", "@c1"));
    require(b.AddCategory("C"));
}

// A(a1(a1a), a2, a3(a3a, a3b)), B(b1(b1a), b2) and C, lines as in fillMovable: a2 has a
// sibling with a subtree on either side, and B holds a nested entry too.
void fillNested(AddressBook& b)
{
    Node* a = require(b.AddCategory("A"));
    Node* a1 = require(b.AddEntry(a, "a1", "@a1"));
    require(b.AddEntry(a1, "a1a", "@a1a"));
    require(b.AddEntry(a, "a2", "@a2"));
    Node* a3 = require(b.AddEntry(a, "a3", "@a3"));
    require(b.AddEntry(a3, "a3a", "@a3a"));
    require(b.AddEntry(a3, "a3b", "@a3b"));
    Node* bb = require(b.AddCategory("B"));
    Node* b1 = require(b.AddEntry(bb, "b1", "@b1"));
    require(b.AddEntry(b1, "b1a", "@b1a"));
    require(b.AddEntry(bb, "b2", "@b2"));
    require(b.AddCategory("C"));
}

// Every node stands at its pre-order index and its line is its own. The first node that does
// not is named, with the line it has.
void checkAligned(const AddressBook& b)
{
    int index = 0;
    QString fault;
    QCOMPARE(b.lines().size(), size_t(b.nodeCount()));
    b.forEachPreOrder([&](const Node* n, int) {
        const QByteArray expected = n->isCategory() ? n->text() : "@" + n->text();
        if (fault.isEmpty() && (b.NodePosition(n) != index || b.NodeAt(index) != n ||
                                b.lines()[size_t(index)] != expected))
            fault = QStringLiteral("the address lines are out of step with the tree: %1 at "
                                   "position %2 has the line \"%3\" (position %4 by count)")
                        .arg(QString::fromLatin1(n->text()), QString::number(index),
                             QString::fromLatin1(b.lines()[size_t(index)]),
                             QString::number(b.NodePosition(n)));
        ++index;
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(index, b.nodeCount());
    QCOMPARE(b.NodeAt(index), nullptr);
}

// Counts the resets it hears of, and any other change (none is expected with a reset).
struct ResetCounter : AddressBookObserver
{
    int aboutToReset_ = 0;
    int resetDone_ = 0;
    int others = 0;
    void nodesAboutToBeInserted(Node*, int, int) override { ++others; }
    void nodesInserted() override { ++others; }
    void nodesAboutToBeRemoved(Node*, int, int) override { ++others; }
    void nodesRemoved() override { ++others; }
    void nodeAboutToBeMoved(Node*, int, Node*, int) override { ++others; }
    void nodeMoved() override { ++others; }
    void nodeTextChanged(Node*) override { ++others; }
    void addressChanged(Node*) override { ++others; }
    void aboutToReset() override { ++aboutToReset_; }
    void resetDone() override { ++resetDone_; }
};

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
    void bookLargerThanTheSmallBlocks();
    void takeOverABookFilledApart();
    void imagesOfAddedNodes();
    void failuresOutOfStep_data();
    void failuresOutOfStep();
    void deepTreeDoesNotRecurse();
    void moveNode_data();
    void moveNode();
    void moveNodeEveryDirection_data();
    void moveNodeEveryDirection();
    void deleteEveryNode_data();
    void deleteEveryNode();
    void moveNeedsTheWholeSubtreesLines();
    void addEntriesMatchesOneAtATime();
    void positionsAmongManyCategories();
    void takeAndPutBack_data();
    void takeAndPutBack();
    void restoreState_data();
    void restoreState();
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

void TestAddressBook::moveNode_data()
{
    QTest::addColumn<QByteArray>("node");
    QTest::addColumn<QByteArray>("parent"); // "" for the categories
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QByteArray>("shapeAfter");

    const QByteArray before = "A(a1,a2,a3),B(b1(c1)),C";
    QTest::newRow("entry to another category's end")
        << QByteArray("a1") << QByteArray("C") << 0 << true
        << QByteArray("A(a2,a3),B(b1(c1)),C(a1)");
    QTest::newRow("entry down among its siblings") << QByteArray("a1") << QByteArray("A") << 2
                                                   << true << QByteArray("A(a2,a3,a1),B(b1(c1)),C");
    QTest::newRow("entry up among its siblings") << QByteArray("a3") << QByteArray("A") << 0 << true
                                                 << QByteArray("A(a3,a1,a2),B(b1(c1)),C");
    QTest::newRow("entry to its own place")
        << QByteArray("a2") << QByteArray("A") << 1 << true << before;
    QTest::newRow("entry with its subtree to an earlier category")
        << QByteArray("b1") << QByteArray("A") << 1 << true << QByteArray("A(a1,b1(c1),a2,a3),B,C");
    QTest::newRow("category with entries to the end")
        << QByteArray("A") << QByteArray() << 2 << true << QByteArray("B(b1(c1)),C,A(a1,a2,a3)");
    QTest::newRow("category with entries to the front")
        << QByteArray("B") << QByteArray() << 0 << true << QByteArray("B(b1(c1)),A(a1,a2,a3),C");
    QTest::newRow("empty category between two")
        << QByteArray("C") << QByteArray() << 1 << true << QByteArray("A(a1,a2,a3),C,B(b1(c1))");
    QTest::newRow("deeper entry out to a category")
        << QByteArray("c1") << QByteArray("C") << 0 << true
        << QByteArray("A(a1,a2,a3),B(b1),C(c1)");
    QTest::newRow("refused: a category under a category")
        << QByteArray("C") << QByteArray("A") << 0 << false << before;
    QTest::newRow("refused: an entry among the categories")
        << QByteArray("a1") << QByteArray() << 0 << false << before;
    QTest::newRow("refused: into its own subtree")
        << QByteArray("b1") << QByteArray("c1") << 0 << false << before;
    QTest::newRow("refused: under itself")
        << QByteArray("b1") << QByteArray("b1") << 0 << false << before;
    QTest::newRow("refused: row past the end")
        << QByteArray("a1") << QByteArray("A") << 3 << false << before;
    QTest::newRow("refused: negative row")
        << QByteArray("a1") << QByteArray("C") << -1 << false << before;
}

// Moves the node the row names in a book `fill` makes, and checks the outcome, the shape and
// that every line still belongs to its node.
static void moveAndCheck(void (*fill)(AddressBook&))
{
    QFETCH(QByteArray, node);
    QFETCH(QByteArray, parent);
    QFETCH(int, row);
    QFETCH(bool, moved);
    QFETCH(QByteArray, shapeAfter);

    AddressBook b;
    fill(b);
    const int nodes = b.nodeCount();
    Node* n = b.FindLastByText(node);
    Node* p = parent.isEmpty() ? nullptr : b.FindLastByText(parent);
    const Status s = b.MoveNode(n, p, row);
    QCOMPARE(s.ok(), moved);
    QCOMPARE(shape(b), shapeAfter);
    QCOMPARE(b.nodeCount(), nodes);
    checkAligned(b);
    QCOMPARE(n->imageIndex(), n->isCategory() ? 0 : 1);
}

void TestAddressBook::moveNode()
{
    moveAndCheck(fillMovable);
}

void TestAddressBook::moveNodeEveryDirection_data()
{
    QTest::addColumn<QByteArray>("node");
    QTest::addColumn<QByteArray>("parent"); // "" for the categories
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QByteArray>("shapeAfter");

    const auto row = [](const char* name, const char* node, const char* parent, int r,
                        const char* after) {
        QTest::newRow(name) << QByteArray(node) << QByteArray(parent) << r << true
                            << QByteArray(after);
    };
    // clang-format off
    // An entry next to siblings that have subtrees of their own.
    row("entry to its own place",                     "a2", "A", 1, "A(a1(a1a),a2,a3(a3a,a3b)),B(b1(b1a),b2),C");
    row("entry before the sibling before it",         "a2", "A", 0, "A(a2,a1(a1a),a3(a3a,a3b)),B(b1(b1a),b2),C");
    row("entry after the sibling after it",           "a2", "A", 2, "A(a1(a1a),a3(a3a,a3b),a2),B(b1(b1a),b2),C");
    row("entry first into the sibling before it",     "a2", "a1", 0, "A(a1(a2,a1a),a3(a3a,a3b)),B(b1(b1a),b2),C");
    row("entry last into the sibling before it",      "a2", "a1", 1, "A(a1(a1a,a2),a3(a3a,a3b)),B(b1(b1a),b2),C");
    row("entry under the last of the sibling before", "a2", "a1a", 0, "A(a1(a1a(a2)),a3(a3a,a3b)),B(b1(b1a),b2),C");
    row("entry first into the sibling after it",      "a2", "a3", 0, "A(a1(a1a),a3(a2,a3a,a3b)),B(b1(b1a),b2),C");
    row("entry last into the sibling after it",       "a2", "a3", 2, "A(a1(a1a),a3(a3a,a3b,a2)),B(b1(b1a),b2),C");
    // Entries with subtrees, into and past their neighbours.
    row("subtree into the sibling before it",         "a3", "a2", 0, "A(a1(a1a),a2(a3(a3a,a3b))),B(b1(b1a),b2),C");
    row("subtree last into the sibling after it",     "a1", "a3", 2, "A(a2,a3(a3a,a3b,a1(a1a))),B(b1(b1a),b2),C");
    row("subtree up past two siblings",               "a3", "A", 0, "A(a3(a3a,a3b),a1(a1a),a2),B(b1(b1a),b2),C");
    row("nested entry out after its parent",          "a3a", "A", 3, "A(a1(a1a),a2,a3(a3b),a3a),B(b1(b1a),b2),C");
    row("nested entry out before its parent",         "a3b", "A", 2, "A(a1(a1a),a2,a3b,a3(a3a)),B(b1(b1a),b2),C");
    // To the first and the last place of another category, later and earlier.
    row("entry first in a later category",            "a2", "B", 0, "A(a1(a1a),a3(a3a,a3b)),B(a2,b1(b1a),b2),C");
    row("entry last in a later category",             "a2", "B", 2, "A(a1(a1a),a3(a3a,a3b)),B(b1(b1a),b2,a2),C");
    row("entry into an empty category",               "a2", "C", 0, "A(a1(a1a),a3(a3a,a3b)),B(b1(b1a),b2),C(a2)");
    row("entry first in an earlier category",         "b2", "A", 0, "A(b2,a1(a1a),a2,a3(a3a,a3b)),B(b1(b1a)),C");
    row("entry last in an earlier category",          "b2", "A", 3, "A(a1(a1a),a2,a3(a3a,a3b),b2),B(b1(b1a)),C");
    row("subtree last in an earlier category",        "b1", "A", 3, "A(a1(a1a),a2,a3(a3a,a3b),b1(b1a)),B(b2),C");
    // Categories with nested entries.
    row("category to its own place",                  "B", "", 1, "A(a1(a1a),a2,a3(a3a,a3b)),B(b1(b1a),b2),C");
    row("category after the one after it",            "A", "", 1, "B(b1(b1a),b2),A(a1(a1a),a2,a3(a3a,a3b)),C");
    row("category before the one before it",          "B", "", 0, "B(b1(b1a),b2),A(a1(a1a),a2,a3(a3a,a3b)),C");
    row("first category to the end",                  "A", "", 2, "B(b1(b1a),b2),C,A(a1(a1a),a2,a3(a3a,a3b))");
    row("last category to the front",                 "C", "", 0, "C,A(a1(a1a),a2,a3(a3a,a3b)),B(b1(b1a),b2)");
    // clang-format on
}

void TestAddressBook::moveNodeEveryDirection()
{
    moveAndCheck(fillNested);
}

void TestAddressBook::deleteEveryNode_data()
{
    QTest::addColumn<QByteArray>("node");
    QTest::addColumn<int>("left"); // nodes afterwards

    // Every node of a book with entries inside entries: first, last and middle children,
    // leaves and subtrees, at each depth.
    const std::pair<const char*, int> rows[] = {{"A", 5},   {"a1", 10},  {"a1a", 11}, {"a2", 11},
                                                {"a3", 9},  {"a3a", 11}, {"a3b", 11}, {"B", 8},
                                                {"b1", 10}, {"b1a", 11}, {"b2", 11},  {"C", 11}};
    for (const auto& [node, left] : rows)
        QTest::newRow(node) << QByteArray(node) << left;
}

// The lines that leave are exactly the node's and its descendants'.
void TestAddressBook::deleteEveryNode()
{
    QFETCH(QByteArray, node);
    QFETCH(int, left);

    AddressBook b;
    fillNested(b);
    Node* n = b.FindLastByText(node);
    b.DeleteNode(n);
    QCOMPARE(b.nodeCount(), left);
    QCOMPARE(b.FindLastByText(node), nullptr);
    checkAligned(b);
}

void TestAddressBook::moveNeedsTheWholeSubtreesLines()
{
    AddressBook b;
    fillMovable(b);
    // The address list ends inside B's subtree: B cannot take all its lines along.
    std::vector<QByteArray> kept(b.lines().begin(), b.lines().begin() + 6);
    b.setLines(kept);
    const Status s = b.MoveNode(b.category(1), nullptr, 0);
    QVERIFY(!s.ok());
    QCOMPARE(s.message(), QStringLiteral("List index out of bounds (6)"));
    QCOMPARE(shape(b), QByteArray("A(a1,a2,a3),B(b1(c1)),C"));
    QCOMPARE(lines(b), QByteArray("A|@a1|@a2|@a3|B|@b1"));
    // A's lines are there, but not those of its place after B.
    QCOMPARE(b.MoveNode(b.category(0), nullptr, 1).message(),
             QStringLiteral("List index out of bounds (6)"));
    QCOMPARE(lines(b), QByteArray("A|@a1|@a2|@a3|B|@b1"));
    // An entry moves within the lines there are.
    QVERIFY_OK(b.MoveNode(b.category(0)->child(0), b.category(0), 2));
    QCOMPARE(lines(b), QByteArray("A|@a2|@a3|@a1|B|@b1"));
    QCOMPARE(shape(b), QByteArray("A(a2,a3,a1),B(b1(c1)),C"));
}

void TestAddressBook::addEntriesMatchesOneAtATime()
{
    const std::vector<std::pair<QByteArray, QByteArray>> items{{"x", "1"}, {"y", "2"}, {"z", "3"}};
    AddressBook one, bulk;
    for (AddressBook* b : {&one, &bulk})
        fillMovable(*b);
    for (const char* parent : {"A", "b1", "C"}) {
        for (const auto& it : items)
            require(one.AddEntry(one.FindLastByText(parent), it.first, it.second));
        QVERIFY_OK(bulk.AddEntries(bulk.FindLastByText(parent), items));
        QCOMPARE(shape(bulk), shape(one));
        QCOMPARE(lines(bulk), lines(one));
        QCOMPARE(bulk.nodeCount(), one.nodeCount());
    }

    AddressBook bad;
    bad.appendNode(nullptr, "F");
    const Status s = bad.AddEntries(bad.category(0), items);
    QCOMPARE(s.message(), QStringLiteral("Unable to insert a line"));
    QCOMPARE(shape(bad), QByteArray("F(x,y,z)"));
}

void TestAddressBook::positionsAmongManyCategories()
{
    // Positions of categories are counted from whichever end is nearer.
    AddressBook b;
    for (int i = 0; i < 9; ++i) {
        Node* c = require(b.AddCategory(QByteArray::number(i)));
        for (int j = 0; j < i % 3; ++j)
            require(b.AddEntry(c, QByteArray::number(i) + "-" + QByteArray::number(j),
                               "@" + QByteArray::number(i) + "-" + QByteArray::number(j)));
    }
    checkAligned(b);
    QVERIFY_OK(b.MoveNode(b.category(8), nullptr, 0));
    QVERIFY_OK(b.MoveNode(b.category(3)->child(1), b.category(7), 0));
    checkAligned(b);
}

void TestAddressBook::takeAndPutBack_data()
{
    QTest::addColumn<QByteArray>("node");
    QTest::addColumn<int>("lineCount"); // lines kept of the twelve in step

    // Every node of a book with entries inside entries, with the list in step, ending inside
    // the book and empty.
    for (const char* node :
         {"A", "a1", "a1a", "a2", "a3", "a3a", "a3b", "B", "b1", "b1a", "b2", "C"}) {
        for (const int kept : {12, 6, 0})
            QTest::addRow("%s, %d lines", node, kept) << QByteArray(node) << kept;
    }
}

// What takeNode hands back, put back where it was, leaves the book and its list as they were.
void TestAddressBook::takeAndPutBack()
{
    QFETCH(QByteArray, node);
    QFETCH(int, lineCount);

    AddressBook b;
    fillNested(b);
    b.setLines(std::vector<QByteArray>(b.lines().begin(), b.lines().begin() + lineCount));
    const QByteArray shapeBefore = shape(b);
    const QByteArray linesBefore = lines(b);
    Node* n = b.FindLastByText(node);
    Node* parent = n->parent();
    const int row = n->row();
    const int size = 1 + n->descendantCount();
    const int position = b.NodePosition(n);

    AddressBook::Subtree taken = b.takeNode(n);
    QCOMPARE(int(taken.nodes.size()), size);
    QCOMPARE(int(taken.lines.size()), std::clamp(lineCount - position, 0, size));
    QCOMPARE(b.nodeCount(), 12 - size);
    if (lineCount == 12)
        checkAligned(b);

    const AddressBook::AddResult put = b.putNode(parent, row, std::move(taken));
    QVERIFY_OK(put);
    QCOMPARE(put.node->text(), node);
    QCOMPARE(b.NodePosition(put.node), position);
    QCOMPARE(shape(b), shapeBefore);
    QCOMPARE(lines(b), linesBefore);
    QCOMPARE(b.nodeCount(), 12);
    if (lineCount == 12)
        checkAligned(b);
}

void TestAddressBook::restoreState_data()
{
    QTest::addColumn<int>("lineCount"); // lines kept of the five in step
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("linesAfter");

    using B = QByteArray;
    // clang-format off
    //             lines    operation      lines after the operation
    QTest::newRow("rename category")
                << 5     << "rename B"  << B("A|http://a1|http://a2|new|mailto:b1");
    QTest::newRow("rename entry")
                << 5     << "rename b1" << B("A|http://a1|http://a2|B|mailto:b1");
    QTest::newRow("set address")
                << 5     << "set b1"    << B("A|http://a1|http://a2|B|new");
    QTest::newRow("set at the end appends, restore takes it off")
                << 4     << "set b1"    << B("A|http://a1|http://a2|B|new");
    QTest::newRow("rename category at the end appends")
                << 3     << "rename B"  << B("A|http://a1|http://a2|new");
    QTest::newRow("rename entry without a line")
                << 0     << "rename b1" << B("");
    // clang-format on
}

// The state stateOf found before an edit, restored, undoes the edit; the state after it, restored
// then, makes it again.
void TestAddressBook::restoreState()
{
    QFETCH(int, lineCount);
    QFETCH(QString, operation);
    QFETCH(QByteArray, linesAfter);

    AddressBook b;
    fillExample(b);
    b.setLines(std::vector<QByteArray>(b.lines().begin(), b.lines().begin() + lineCount));
    const QByteArray shapeBefore = shape(b);
    const QByteArray linesBefore = lines(b);
    Node* n = operation.endsWith(QLatin1String("B")) ? b.category(1) : b.category(1)->child(0);
    const AddressBook::NodeState before = b.stateOf(n);
    QCOMPARE(before.text, n->text());
    QCOMPARE(before.line.has_value(), b.NodePosition(n) < lineCount);

    if (operation.startsWith(QLatin1String("rename")))
        QVERIFY_OK(b.RenameNode(n, "new"));
    else
        QVERIFY_OK(b.SetAddress(n, "new"));
    QCOMPARE(lines(b), linesAfter);
    const QByteArray shapeAfter = shape(b);
    const AddressBook::NodeState after = b.stateOf(n);

    QVERIFY_OK(b.restoreState(n, before));
    QCOMPARE(shape(b), shapeBefore);
    QCOMPARE(lines(b), linesBefore);
    QVERIFY_OK(b.restoreState(n, after));
    QCOMPARE(shape(b), shapeAfter);
    QCOMPARE(lines(b), linesAfter);
}

// A book grows past the node store's small blocks into its blocks of large pages; nodes deleted
// there are used again, and every node is destroyed once with the book (the sanitizers see any
// slot used twice, out of its block, or freed the wrong way).
void TestAddressBook::bookLargerThanTheSmallBlocks()
{
    constexpr int kCategories = 20;
    constexpr int kEntries = 10000; // 200,020 nodes: past the 131,072 of the small blocks
    AddressBook book;
    for (int c = 0; c < kCategories; ++c) {
        Node* category = require(book.AddCategory("c" + QByteArray::number(c)));
        std::vector<std::pair<QByteArray, QByteArray>> items;
        for (int e = 0; e < kEntries; ++e)
            items.emplace_back("e" + QByteArray::number(e), "http://example.org/");
        require(book.AddEntries(category, items));
    }
    QCOMPARE(book.nodeCount(), kCategories * (kEntries + 1));
    // The last category's nodes are in the large blocks: deleted, and their slots made again.
    book.DeleteNode(book.category(kCategories - 1));
    Node* again = require(book.AddCategory("again"));
    std::vector<std::pair<QByteArray, QByteArray>> items;
    for (int e = 0; e < 3 * kEntries; e += 3)
        items.emplace_back("a" + QByteArray::number(e), "mailto:a@example.org");
    require(book.AddEntries(again, items));
    QCOMPARE(book.nodeCount(), (kCategories - 1) * (kEntries + 1) + 1 + kEntries);
    QCOMPARE(book.category(kCategories - 1)->child(kEntries - 1)->text(), QByteArray("a29997"));
    QCOMPARE(book.category(kCategories - 2)->child(kEntries - 1)->text(), QByteArray("e9999"));
}

// A load fills a book of its own on another thread; the side bar's book takes its nodes over.
// The nodes stay where they are, so the categories must hang under the new book: the other book
// is gone by the time they are used.
void TestAddressBook::takeOverABookFilledApart()
{
    AddressBook book;
    fillExample(book);
    ResetCounter observer;
    book.setObserver(&observer);
    {
        AddressBook loaded;
        fillNested(loaded);
        book.takeOver(loaded);
        QCOMPARE(loaded.nodeCount(), 0);
        QCOMPARE(loaded.categoryCount(), 0);
        QCOMPARE(loaded.lines().size(), size_t(0));
        // What is left is an empty book that works as any other.
        require(loaded.AddCategory("L"));
        QCOMPARE(shape(loaded), QByteArray("L"));
    }
    QCOMPARE(observer.aboutToReset_, 1);
    QCOMPARE(observer.resetDone_, 1);
    QCOMPARE(observer.others, 0);
    QCOMPARE(shape(book), QByteArray("A(a1(a1a),a2,a3(a3a,a3b)),B(b1(b1a),b2),C"));
    QCOMPARE(book.nodeCount(), 12);
    checkAligned(book);
    for (int row = 0; row < book.categoryCount(); ++row) {
        QCOMPARE(book.category(row)->row(), row);
        QCOMPARE(book.category(row)->parent(), nullptr);
    }
    // Every change climbs to the top through the categories.
    book.setObserver(nullptr);
    require(book.AddEntry(book.category(2), "c1", "@c1"));
    QVERIFY_OK(book.MoveNode(book.category(0), nullptr, 2));
    book.DeleteNode(book.category(0));
    QCOMPARE(shape(book), QByteArray("C(c1),A(a1(a1a),a2,a3(a3a,a3b))"));
    checkAligned(book);
}

QTEST_APPLESS_MAIN(TestAddressBook)
#include "tst_addressbook.moc"
