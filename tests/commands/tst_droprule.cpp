// The drop rule alone: where a node dragged within the tree lands, what a dropped link joins, and
// where on a row a point lies, on a small book built in memory.
#include "model/AddressBook.h"
#include "model/Node.h"
#include "platform/TextCodec.h"
#include "support/FixtureBook.h"
#include "ui/DropRule.h"

#include <QtTest>

using linkbar::AddressBook;
using linkbar::Node;
using linkbar::ui::DropRule;
using Place = DropRule::Place;
using namespace Qt::Literals::StringLiterals;

// Checks the drop rule with tables: each _data slot lists rows, and Qt Test runs the slot of the
// same name once for each, reading the columns by name. Moves and link targets are asked on a
// fresh book whose nodes are looked up by text, so a row can name a node as a short string; points
// on a row are asked with plain rectangles. An answer is turned into values that can be compared,
// where a refusal has its own text or is empty. No window, mouse or drag takes part, so the rule
// has to decide from its arguments alone.
Q_DECLARE_METATYPE(DropRule::Place)

namespace {

// Converted once for both uses: the book and the tables have to hold the same bytes, since nodes
// are found by their text.
const QByteArray kFavorites = linkbar::platform::toAnsi(QStringLiteral("IE收藏夹"));

// The Favorites category with one entry, then "sites" (a with a nested a1, b, c), "mail" (z)
// and "empty".
void buildBook(AddressBook& book)
{
    // Each > puts a name one level deeper: a1 is a child of a, so sites has three children of its
    // own, at rows 0 to 2.
    testsupport::buildTree(
        book, {kFavorites, ">fav", "sites", ">a", ">>a1", ">b", ">c", "mail", ">z", "empty"});
}

// The text is the only handle on a node here, so the names in the book have to be unique: the last
// match is the one returned.
Node* named(const AddressBook& book, const QByteArray& text)
{
    Node* node = book.FindLastByText(text);
    // A misspelt name in a table ends the whole run. Passed on as null it would stand for the
    // space below the last row, and a case that expects a refusal could pass for the wrong reason.
    if (node == nullptr)
        qFatal("no node %s in the fixture book", text.constData());
    return node;
}

} // namespace

class TestDropRule : public QObject
{
    Q_OBJECT

private slots:
    void moveTo_data();
    void moveTo();
    void linkCategory_data();
    void linkCategory();
    void spotOn_data();
    void spotOn();
};

void TestDropRule::moveTo_data()
{
    QTest::addColumn<QByteArray>("node");
    QTest::addColumn<QByteArray>("target"); // "" below the last row
    QTest::addColumn<Place>("place");
    QTest::addColumn<bool>("upperHalf");
    QTest::addColumn<bool>("open");
    // The row is counted with the dragged node already taken out, so it is the index at which the
    // node goes back in.
    QTest::addColumn<QString>("lands"); // "parent row" ("- row" among the categories), or "refused"

    const QByteArray fav = kFavorites;
    // clang-format off
    //                                                                      node      target     place            upper   open     lands
    QTest::newRow("entry onto a category: its last entry")               << "a"_ba   << "mail"_ba << Place::On    << true  << false << "mail 1";
    // With a taken out, b and c are rows 0 and 1, so the last place is row 2, not 3.
    QTest::newRow("entry onto its own category: last, counted without it") << "a"_ba << "sites"_ba << Place::On   << true  << true  << "sites 2";
    QTest::newRow("entry below an open category: its first entry")      << "z"_ba   << "sites"_ba << Place::Below << false << true  << "sites 0";
    QTest::newRow("refused: entry below a closed category")              << "z"_ba   << "sites"_ba << Place::Below << false << false << "refused";
    // Being open is not enough: with no entry in it, the category refuses here as a closed one
    // does.
    QTest::newRow("refused: entry below an open empty category")         << "z"_ba   << "empty"_ba << Place::Below << false << true  << "refused";
    QTest::newRow("refused: entry above a category")                     << "z"_ba   << "mail"_ba << Place::Above << true  << false << "refused";
    QTest::newRow("entry on the upper half of an entry: before it")      << "c"_ba   << "a"_ba    << Place::On    << true  << true  << "sites 0";
    QTest::newRow("entry on the lower half of an entry: after it")       << "a"_ba   << "b"_ba    << Place::On    << false << false << "sites 1";
    // Without a, b is row 0 and the place after it row 1. Counted with a still in place it would
    // be 2.
    QTest::newRow("entry below the next one: after it")                  << "a"_ba   << "b"_ba    << Place::Below << false << false << "sites 1";
    // Its own place is an accepted landing that changes nothing, not a refusal; the lower edge in
    // the next row gives the same row 1.
    QTest::newRow("entry above itself: its own place")                   << "b"_ba   << "b"_ba    << Place::Above << true  << false << "sites 1";
    QTest::newRow("entry below itself: its own place")                   << "b"_ba   << "b"_ba    << Place::Below << false << false << "sites 1";
    QTest::newRow("entry after a nested entry: at its level")            << "z"_ba   << "a1"_ba   << Place::On    << false << false << "a 1";
    // A node put below itself would be cut off from the book together with its branch.
    QTest::newRow("refused: entry into its own child")                   << "a"_ba   << "a1"_ba   << Place::On    << true  << false << "refused";
    QTest::newRow("refused: entry below the last row")                   << "z"_ba   << ""_ba     << Place::Nowhere << false << false << "refused";
    QTest::newRow("refused: entry into the Favorites category")          << "z"_ba   << fav       << Place::On    << true  << true  << "refused";
    QTest::newRow("refused: entry among the Favorites entries")          << "z"_ba   << "fav"_ba  << Place::Above << true  << false << "refused";
    QTest::newRow("refused: a Favorites entry out")                      << "fav"_ba << "mail"_ba << Place::On    << true  << false << "refused";
    QTest::newRow("category above another, further up")                  << "empty"_ba << "sites"_ba << Place::Above << true << false << "- 1";
    // Without sites the categories are Favorites, mail and empty at rows 0 to 2, so the place
    // after mail is row 2.
    QTest::newRow("category below another, further down")                << "sites"_ba << "mail"_ba << Place::Below << false << false << "- 2";
    QTest::newRow("category below the last row: the last")               << "sites"_ba << ""_ba    << Place::Nowhere << false << false << "- 3";
    QTest::newRow("category above the Favorites category: the first")    << "empty"_ba << fav      << Place::Above << true  << false << "- 0";
    QTest::newRow("refused: category onto a category")                   << "empty"_ba << "mail"_ba << Place::On  << true  << false << "refused";
    QTest::newRow("refused: category among entries")                     << "empty"_ba << "a"_ba  << Place::Above << true  << false << "refused";
    QTest::newRow("refused: the Favorites category itself")              << fav       << ""_ba    << Place::Nowhere << false << false << "refused";
    // clang-format on
}

void TestDropRule::moveTo()
{
    QFETCH(QByteArray, node);
    QFETCH(QByteArray, target);
    QFETCH(Place, place);
    QFETCH(bool, upperHalf);
    QFETCH(bool, open);
    QFETCH(QString, lands);

    AddressBook book;
    buildBook(book);
    DropRule::Target at;
    // Null stands for the space below the last row; the rows with an empty target pair it with
    // Nowhere.
    at.node = target.isEmpty() ? nullptr : named(book, target);
    at.spot = {place, upperHalf};
    at.open = open;
    // The count still includes the dragged node: with four categories, one let go below the last
    // row lands at 4 - 1 = 3.
    const std::optional<DropRule::Landing> landing =
        DropRule::moveTo(named(book, node), at, book.categoryCount());
    QString got = QStringLiteral("refused");
    // A landing without a parent is a place among the categories, shown as a dash. Latin-1 is
    // enough because the parents the table expects have ASCII names.
    if (landing)
        got =
            (landing->parent ? QString::fromLatin1(landing->parent->text()) : QStringLiteral("-")) +
            QLatin1Char(' ') + QString::number(landing->row);
    QCOMPARE(got, lands);
}

void TestDropRule::linkCategory_data()
{
    QTest::addColumn<QByteArray>("under");    // "" for no node
    QTest::addColumn<QByteArray>("category"); // "" when refused

    QTest::newRow("a category: itself") << "mail"_ba
                                        << "mail"_ba;
    // The walk up does not end at the first parent: a1 is under a, which is under sites.
    QTest::newRow("a nested entry: its category") << "a1"_ba
                                                  << "sites"_ba;
    QTest::newRow("refused: no node") << ""_ba
                                      << ""_ba;
    QTest::newRow("refused: the Favorites category") << kFavorites << ""_ba;
    QTest::newRow("refused: a Favorites entry") << "fav"_ba
                                                << ""_ba;
}

void TestDropRule::linkCategory()
{
    QFETCH(QByteArray, under);
    QFETCH(QByteArray, category);

    AddressBook book;
    buildBook(book);
    const Node* joined = DropRule::linkCategory(under.isEmpty() ? nullptr : named(book, under));
    // Null becomes an empty text, which is no node's name in this book, so it can only mean a
    // refusal.
    QCOMPARE(joined ? joined->text() : QByteArray(), category);
}

void TestDropRule::spotOn_data()
{
    QTest::addColumn<QRect>("row");
    QTest::addColumn<int>("y");
    QTest::addColumn<Place>("place");
    QTest::addColumn<bool>("upperHalf");

    // The three heights fit a quarter of the row held between two limits: 20 gives 5; 4 gives 1,
    // raised to 2; 80 gives 20, cut to 12.
    const QRect row(0, 100, 150, 20); // edges of 5 pixels; the middle ends at 109
    const QRect thin(0, 0, 150, 4);   // edges of at least 2 pixels
    const QRect tall(0, 0, 150, 80);  // edges of at most 12 pixels
    // clang-format off
    QTest::newRow("top pixel: above")            << row  << 100 << Place::Above << true;
    QTest::newRow("last pixel of the top edge")  << row  << 104 << Place::Above << true;
    QTest::newRow("first pixel of the middle")   << row  << 105 << Place::On    << true;
    // The upper half is the ten pixels from 100 to 109, so the answer changes between 109 and 110.
    QTest::newRow("middle, upper half")          << row  << 109 << Place::On    << true;
    QTest::newRow("middle, lower half")          << row  << 110 << Place::On    << false;
    QTest::newRow("last pixel of the middle")    << row  << 114 << Place::On    << false;
    QTest::newRow("first pixel of the bottom")   << row  << 115 << Place::Below << false;
    QTest::newRow("bottom pixel: below")         << row  << 119 << Place::Below << false;
    QTest::newRow("thin row: top edge")          << thin << 1   << Place::Above << true;
    // Two edges of 2 pixels fill the 4 pixels of this row, so it has no middle: 1 is above and 2
    // is already below.
    QTest::newRow("thin row: bottom edge")       << thin << 2   << Place::Below << false;
    QTest::newRow("tall row: top edge")          << tall << 11  << Place::Above << true;
    QTest::newRow("tall row: middle")            << tall << 12  << Place::On    << true;
    // The bottom edge starts at 80 - 12 = 68, which leaves 67 to the middle.
    QTest::newRow("tall row: still the middle")  << tall << 67  << Place::On    << false;
    QTest::newRow("tall row: bottom edge")       << tall << 68  << Place::Below << false;
    // clang-format on
}

void TestDropRule::spotOn()
{
    QFETCH(QRect, row);
    QFETCH(int, y);
    QFETCH(Place, place);
    QFETCH(bool, upperHalf);

    const DropRule::Spot spot = DropRule::spotOn(row, y);
    QCOMPARE(spot.place, place);
    QCOMPARE(spot.upperHalf, upperHalf);
}

// Runs without an application object: nodes and rectangles need neither widgets nor an event loop.
QTEST_APPLESS_MAIN(TestDropRule)
#include "tst_droprule.moc"
