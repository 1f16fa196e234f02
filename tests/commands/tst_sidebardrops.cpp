// The drops part on a tree of its own, without the side bar: what it takes where, and what a
// taken drop asks of the side bar (an entry added, a node moved and shown). The finer rules of
// where a node lands are DropRule's (tst_droprule); the whole side bar's drops, down to the bytes
// saved, are tst_drops'.
#include "model/AddressBook.h"
#include "model/Node.h"
#include "model/UndoStack.h"
#include "platform/TextCodec.h"
#include "support/BookShape.h"
#include "support/FixtureBook.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/ImageLists.h"
#include "ui/SideBarDrops.h"
#include "ui/SideBarServices.h"
#include "ui/TreeModel.h"

#include <QMimeData>
#include <QTreeView>
#include <QUrl>
#include <QtTest>
#include <memory>

using linkbar::AddressBook;
using linkbar::Node;
using linkbar::UndoStack;
using linkbar::platform::fromAnsi;
using linkbar::platform::toAnsi;
using linkbar::ui::SideBarDrops;
using linkbar::ui::TreeModel;
using namespace testsupport;

namespace {

struct Drops
{
    ScriptedMessageBoxes boxes;
    linkbar::ui::SideBarServices services;
    AddressBook book;
    UndoStack undo{book};
    TreeModel model{book, linkbar::ui::ImageLists::treeImages()};
    QTreeView tree;
    std::unique_ptr<SideBarDrops> part;
    QStringList asked; // what the part asked of the side bar, in order
    Node* selected = nullptr;

    Drops()
    {
        // With its address lines: a move takes the node's lines along.
        Node* favorites = require(book.AddCategory(toAnsi(QStringLiteral("IE收藏夹"))));
        require(book.AddEntry(favorites, "fav", "http://fav.example/"));
        require(book.AddEntry(require(book.AddCategory("A")), "a1", "http://a1.example/"));
        require(book.AddEntry(require(book.AddCategory("B")), "b1", "http://b1.example/"));
        tree.setModel(&model);
        tree.expandAll();
        tree.resize(200, 300);
        tree.show();
        services.messageBoxes = &boxes;
        SideBarDrops::Context context;
        context.services = &services;
        context.book = &book;
        context.undo = &undo;
        context.tree = &tree;
        context.model = &model;
        context.window = &tree;
        context.selectedNode = [this] { return selected; };
        context.selectNode = [this](Node* node) { selected = node; };
        context.rowAt = [this](const QPoint& pos) { return tree.indexAt(pos); };
        context.addEntry = [this](Node* category, const QByteArray& name, const QByteArray& address,
                                  const char* what) {
            asked << QStringLiteral("add %1: %2 %3 (%4)")
                         .arg(text(category), fromAnsi(name), QString::fromLatin1(address),
                              QString::fromUtf8(what));
        };
        context.showNode = [this](Node* node) { asked << QStringLiteral("show ") + text(node); };
        part = std::make_unique<SideBarDrops>(std::move(context));
        part->setParent(nullptr);
    }

    static QString text(const Node* node) { return fromAnsi(node->text()); }

    // The middle of the row of the last node with this text.
    QPoint on(const char* name) const
    {
        const Node* node = book.FindLastByText(toAnsi(QString::fromUtf8(name)));
        return tree.visualRect(model.indexOf(node)).center();
    }

    QMimeData* dragged(const char* name) const
    {
        const Node* node = book.FindLastByText(toAnsi(QString::fromUtf8(name)));
        return model.mimeData({model.indexOf(node)});
    }
};

QMimeData* link(const QString& url)
{
    auto* mime = new QMimeData;
    mime->setUrls({QUrl(url)});
    return mime;
}

} // namespace

class TestSideBarDrops : public QObject
{
    Q_OBJECT

private slots:
    void drop_data();
    void drop();
};

void TestSideBarDrops::drop_data()
{
    QTest::addColumn<QString>("what"); // "link" or the name of the node dragged
    QTest::addColumn<QString>("onto"); // the node dropped on
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("after"); // the book's shape

    const QString before = QStringLiteral("IE收藏夹(fav),A(a1),B(b1)");
    const QString added = QStringLiteral("add %1: example.org/ https://example.org/ (拖入网址)");
    // clang-format off
    QTest::newRow("link on a category")
        << "link" << "A"  << true  << QStringList{added.arg("A")} << before;
    QTest::newRow("link on an entry: its category")
        << "link" << "b1" << true  << QStringList{added.arg("B")} << before;
    QTest::newRow("link into the Favorites category")
        << "link" << "fav" << false << QStringList() << before;
    QTest::newRow("entry onto another category")
        << "a1"   << "B"  << true  << QStringList{"show a1"} << QStringLiteral("IE收藏夹(fav),A,B(b1,a1)");
    QTest::newRow("entry into the Favorites category")
        << "a1"   << "IE收藏夹" << false << QStringList() << before;
    // clang-format on
}

void TestSideBarDrops::drop()
{
    QFETCH(QString, what);
    QFETCH(QString, onto);
    QFETCH(bool, taken);
    QFETCH(QStringList, asked);
    QFETCH(QString, after);

    Drops d;
    QVERIFY(QTest::qWaitForWindowExposed(&d.tree));
    const std::unique_ptr<QMimeData> mime(what == QLatin1String("link")
                                              ? link(QStringLiteral("https://example.org/"))
                                              : d.dragged(what.toUtf8().constData()));
    const QPoint pos = d.on(onto.toUtf8().constData());
    QCOMPARE(d.part->wouldTake(mime.get(), pos), taken);
    QVERIFY(d.asked.isEmpty());
    QCOMPARE(d.part->take(mime.get(), pos), taken);
    QCOMPARE(d.asked, asked);
    QCOMPARE(fromAnsi(shape(d.book)), after);
}

QTEST_MAIN(TestSideBarDrops)
#include "tst_sidebardrops.moc"
