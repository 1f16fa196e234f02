#include "model/AddressBook.h"
#include "platform/TextCodec.h"
#include "support/FixtureBook.h"
#include "support/VerifyOk.h"
#include "ui/ImageLists.h"
#include "ui/TreeModel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace linkbar;
using linkbar::ui::TreeModel;
using testsupport::require;

namespace {

QByteArray gbk(const char* utf8)
{
    return platform::toAnsi(QString::fromUtf8(utf8));
}

QImage imageOf(const QModelIndex& index, QIcon::Mode mode)
{
    const auto icon = index.data(Qt::DecorationRole).value<QIcon>();
    return icon.pixmap(ui::ImageLists::kSize, mode).toImage();
}

} // namespace

class TestTreeModel : public QObject
{
    Q_OBJECT

private slots:
    void followsEveryChange();
    void showsDecodedTextsAndImages();
    void rowsStayRightWhenSiblingsShift();
    void copesWithVeryDeepTree();
    void inPlaceEditing();
    void filteredFollowsAddressesAndNames();
};

// The model tester checks every signal and every answer of the model against the book while
// the book goes through each kind of change.
void TestTreeModel::followsEveryChange()
{
    AddressBook book;
    TreeModel model(book, ui::ImageLists::treeImages());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    Node* a = require(book.AddCategory("A"));
    require(book.AddEntry(a, "a1", "http://a1"));
    require(book.AddEntry(a, "a2", "http://a2"));
    Node* b = require(book.AddFirstCategory("B"));
    Node* b1 = require(book.AddFirstEntry(b, "b1", "mailto:b1"));
    Node* deep = book.appendNode(b1, "deep");
    require(book.AddFirstEntries(a, {{"x", "1"}, {"y", "2"}, {"z", "3"}}));
    QCOMPARE(model.rowCount(model.indexOf(a)), 5);
    QCOMPARE(model.indexOf(deep).parent(), model.indexOf(b1));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY_OK(book.RenameNode(b1, "renamed"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), model.indexOf(b1));

    book.DeleteNode(b1);
    QCOMPARE(model.rowCount(model.indexOf(b)), 0);
    book.DeleteNode(a);
    QCOMPARE(model.rowCount(), 1);

    book.beginReset();
    book.clearTree();
    book.appendNode(nullptr, "C");
    book.endReset();
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("C"));
}

void TestTreeModel::showsDecodedTextsAndImages()
{
    AddressBook book;
    TreeModel model(book, ui::ImageLists::treeImages());
    Node* category = require(book.AddCategory(gbk("常用网站")));
    Node* entry = require(book.AddEntry(category, gbk("新浪网"), "http://www.sina.com.cn"));

    const QModelIndex c = model.indexOf(category);
    const QModelIndex e = model.indexOf(entry);
    QCOMPARE(c.data().toString(), QStringLiteral("常用网站"));
    QCOMPARE(e.data().toString(), QStringLiteral("新浪网"));
    QCOMPARE(e.data(Qt::EditRole).toString(), QStringLiteral("新浪网"));

    // A category looks the same selected or not; a selected entry shows its own picture.
    QCOMPARE(imageOf(c, QIcon::Selected), imageOf(c, QIcon::Normal));
    QVERIFY(imageOf(e, QIcon::Normal) != imageOf(c, QIcon::Normal));
    QVERIFY(imageOf(e, QIcon::Selected) != imageOf(e, QIcon::Normal));
}

// Rows are remembered between look-ups; a node's row must still be right after earlier
// siblings have come and gone.
void TestTreeModel::rowsStayRightWhenSiblingsShift()
{
    AddressBook book;
    TreeModel model(book, ui::ImageLists::treeImages());
    constexpr int kCategories = 200;
    Node* last = nullptr;
    for (int i = 0; i < kCategories; ++i)
        last = require(book.AddCategory(QByteArray::number(i)));
    Node* entry = require(book.AddEntry(last, "e", "http://e"));
    QCOMPARE(model.indexOf(entry).parent().row(), kCategories - 1);

    require(book.AddFirstCategory("first"));
    QCOMPARE(model.indexOf(entry).parent().row(), kCategories);
    QCOMPARE(model.indexOf(last).row(), kCategories);

    book.DeleteNode(book.category(0));
    book.DeleteNode(book.category(0));
    QCOMPARE(model.indexOf(entry).parent().row(), kCategories - 2);
    QCOMPARE(model.parent(model.indexOf(entry)).data().toByteArray(),
             QByteArray::number(kCategories - 1));
}

void TestTreeModel::copesWithVeryDeepTree()
{
    constexpr int kDepth = 100000;
    AddressBook book;
    TreeModel model(book, ui::ImageLists::treeImages());
    Node* node = book.appendNode(nullptr, "root");
    for (int i = 1; i < kDepth; ++i)
        node = book.appendNode(node, "n");

    QModelIndex index = model.index(0, 0);
    int depth = 1;
    while (model.rowCount(index) > 0) {
        index = model.index(0, 0, index);
        ++depth;
    }
    QCOMPARE(depth, kDepth);
    QCOMPARE(model.nodeAt(index), node);
    QCOMPARE(model.indexOf(node), index);

    int up = 0;
    for (QModelIndex i = index; i.parent().isValid(); i = i.parent())
        ++up;
    QCOMPARE(up, kDepth - 1);
}

void TestTreeModel::inPlaceEditing()
{
    AddressBook book;
    TreeModel model(book, ui::ImageLists::treeImages());
    Node* category = require(book.AddCategory("old"));
    const QModelIndex index = model.indexOf(category);
    QVERIFY(model.flags(index) & Qt::ItemIsEditable);

    // Without a handler the text goes to the book as GBK, the category's line with it.
    QVERIFY(model.setData(index, QStringLiteral("新名")));
    QCOMPARE(category->text(), gbk("新名"));
    QCOMPARE(book.lines().at(0), gbk("新名"));

    model.setEditGuard([](const Node* n) { return n->text() != "locked"; });
    QVERIFY_OK(book.RenameNode(category, "locked"));
    QVERIFY(!(model.flags(index) & Qt::ItemIsEditable));

    QString seen;
    model.setEditCommit([&](Node*, const QString& text) {
        seen = text;
        return false;
    });
    QVERIFY(!model.setData(index, QStringLiteral("typed")));
    QCOMPARE(seen, QStringLiteral("typed"));
    QCOMPARE(category->text(), QByteArray("locked"));
}

// While filtered, a search after an address changed finds the new address, and a rename
// changes what the guards allow the renamed node.
void TestTreeModel::filteredFollowsAddressesAndNames()
{
    AddressBook book;
    TreeModel model(book, ui::ImageLists::treeImages());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setEditGuard([](const Node* node) { return node->text() != "locked"; });
    Node* a = require(book.AddCategory("A"));
    Node* a1 = require(book.AddEntry(a, "a1", "http://old.example"));
    require(book.AddEntry(a, "a2", "http://other.example"));

    model.filterBy(QStringLiteral("old"));
    QCOMPARE(model.rowCount(model.indexOf(a)), 1);
    QVERIFY(model.flags(model.indexOf(a1)) & Qt::ItemNeverHasChildren);
    QVERIFY(!(model.flags(model.indexOf(a)) & Qt::ItemNeverHasChildren));

    QVERIFY_OK(book.SetAddress(a1, "http://zebra.example"));
    model.filterBy(QStringLiteral("zebra"));
    QCOMPARE(model.rowCount(model.indexOf(a)), 1);
    QCOMPARE(model.nodeAt(model.index(0, 0, model.indexOf(a))), a1);

    QVERIFY(model.flags(model.indexOf(a1)) & Qt::ItemIsEditable);
    QVERIFY_OK(book.RenameNode(a1, "locked"));
    QVERIFY(!(model.flags(model.indexOf(a1)) & Qt::ItemIsEditable));
}

QTEST_MAIN(TestTreeModel)
#include "tst_treemodel.moc"
