// The desktop's search: the entries the filter finds, best first (whole name, name start, the
// rest, each in the book's order), categories left out, at most as many as asked for.
#include "model/AddressBook.h"
#include "model/Node.h"
#include "platform/TextCodec.h"
#include "search/RankedSearch.h"
#include "support/FixtureBook.h"

#include <QtTest>

using namespace linkbar;
using testsupport::require;

namespace {

// Chinese names enter the book as the bytes toAnsi makes of them, so each such literal passes
// through here; plain ASCII such as "x" is handed over as it is.
QByteArray gbk(const QString& text)
{
    return platform::toAnsi(text);
}

// The names found, joined by "|".
QString names(const std::vector<search::RankedSearch::Result>& results)
{
    // Keeps the order of the results, so one string checks both which entries were found and their
    // ranking. No results give an empty string, which the rows that find nothing compare with.
    QStringList out;
    for (const auto& result : results)
        out << platform::fromAnsi(result.node->text());
    return out.join(u'|');
}

} // namespace

// Qt Test runs the private slots in the order declared; ranks, order and limit run once for each
// row their _data slot adds.
class TestRankedSearch : public QObject
{
    Q_OBJECT

private slots:
    void ranks_data();
    void ranks();
    void order_data();
    void order();
    void limit_data();
    void limit();
    void followsTheBook();
};

// Ranks a single name against a query, with no book involved, so a wrong order in the later tests
// can be told from a wrong rank.
void TestRankedSearch::ranks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rank");

    const int whole = int(search::RankedSearch::Rank::WholeName);
    const int start = int(search::RankedSearch::Rank::NameStart);
    const int other = int(search::RankedSearch::Rank::Other);
    QTest::newRow("initials of the whole name") << "百度"
                                                << "bd" << whole;
    QTest::newRow("full pinyin of the whole name") << "百度"
                                                   << "baidu" << whole;
    QTest::newRow("the characters themselves") << "百度"
                                               << "百度" << whole;
    QTest::newRow("letters, any case") << "QQ邮箱"
                                       << "qqyx" << whole;
    // cq covers characters 0 to 2 and ly 2 to 4; together they leave nothing of the name over,
    // which makes it a whole name.
    QTest::newRow("two words that cover it") << "重庆旅游"
                                             << "cq ly" << whole;
    // bd reads 宝岛, the first two of four characters, so the name begins with the match but is not
    // used up.
    QTest::newRow("initials of the start") << "宝岛眼镜"
                                           << "bd" << start;
    QTest::newRow("characters at the start") << "新浪网"
                                             << "新浪" << start;
    // cq covers 0 to 2 and you only 3 to 4. 旅 stays uncovered, so the rank falls from whole name
    // to name start.
    QTest::newRow("two words with a gap") << "重庆旅游"
                                          << "cq you" << start;
    QTest::newRow("in the middle") << "一百度"
                                   << "bd" << other;
    // Other is also the answer where the name has no match, so the rank alone does not tell
    // whether an entry was found.
    QTest::newRow("not in the name at all") << "新浪网"
                                            << "sina" << other;
}

void TestRankedSearch::ranks()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, rank);
    QCOMPARE(int(search::RankedSearch::rankOf(gbk(name), search::SearchQuery(text))), rank);
}

void TestRankedSearch::order_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");

    // 百度 is whole and 宝岛眼镜 a start; 一百度 and 新华 share the last rank and so keep the book's order.
    QTest::newRow("whole name, start, the rest") << "bd"
                                                 << "百度|宝岛眼镜|一百度|新华";
    QTest::newRow("found by address only, last") << "sina"
                                                 << "新浪网";
    // No entry's name holds cywz, the initials of 常用网站, so the five entries rank alike and come in
    // the order they were added.
    QTest::newRow("a category's name finds its entries, not itself")
        << "cywz"
        << "一百度|新华|宝岛眼镜|百度|新浪网";
    QTest::newRow("nothing") << "xyzzy"
                             << "";
    // A text without words finds nothing rather than the whole book.
    QTest::newRow("blanks only") << "   "
                                 << "";
}

void TestRankedSearch::order()
{
    QFETCH(QString, text);
    QFETCH(QString, found);

    AddressBook book;
    Node* sites = require(book.AddCategory(gbk(QStringLiteral("常用网站"))));
    // The best match for bd goes in last of these four, so the book's own order cannot pass for
    // the ranking.
    for (const char* name : {"一百度", "新华", "宝岛眼镜", "百度"})
        require(book.AddEntry(sites, gbk(QString::fromUtf8(name)), "http://example.com/"));
    require(book.AddEntry(sites, gbk(QStringLiteral("新浪网")), "http://www.sina.com.cn"));
    // 新华 is found by its address.
    require(book.SetAddress(sites->child(1), "http://www.bd.example/"));
    search::RankedSearch ranked(book);
    QCOMPARE(names(ranked.find(text, 20)), found);
}

// Only the best `limit`: whole names before all the rest, however late in the book, also when
// both lower ranks are full before it (names that begin with the text, then names with it
// inside); a whole name spelt in full pinyin is longer in the text than in the name.
void TestRankedSearch::limit_data()
{
    // In the two patterns %1 becomes a number from 0 to 29; an empty pattern adds no entries.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("starts");
    QTest::addColumn<QString>("inside");
    QTest::addColumn<QString>("whole");
    QTest::newRow("initials, the starts full") << "bd"
                                               << "宝岛%1"
                                               << ""
                                               << "百度";
    QTest::newRow("initials, both lower ranks full") << "bd"
                                                     << "宝岛%1"
                                                     << "一宝岛%1"
                                                     << "百度";
    QTest::newRow("full pinyin, both lower ranks full") << "baidu"
                                                        << "百度%1"
                                                        << "一百度%1"
                                                        << "百度";
    QTest::newRow("one letter, both lower ranks full") << "a"
                                                       << "a%1"
                                                       << "ba%1"
                                                       << "A";
}

void TestRankedSearch::limit()
{
    QFETCH(QString, text);
    QFETCH(QString, starts);
    QFETCH(QString, inside);
    QFETCH(QString, whole);
    AddressBook book;
    Node* category = require(book.AddCategory("C"));
    for (const QString& pattern : {starts, inside}) {
        // Thirty entries a pattern are more than the limit of 20, so either lower rank could fill
        // the result by itself.
        for (int i = 0; i < 30 && !pattern.isEmpty(); ++i)
            require(book.AddEntry(category, gbk(pattern.arg(i)), "x"));
    }
    // Added after 30 or 60 other matches: a search that stopped at its twentieth hit would miss
    // it.
    require(book.AddEntry(category, gbk(whole), "x"));
    search::RankedSearch ranked(book);
    const auto found = ranked.find(text, 20);
    QCOMPARE(found.size(), std::size_t(20));
    QCOMPARE(platform::fromAnsi(found[0].node->text()), whole);
    // The whole name takes place 0 and the starts 0 to 18 take places 1 to 19, so the last one is
    // number 18 and nothing from the inside pattern gets in.
    QCOMPARE(platform::fromAnsi(found[19].node->text()), starts.arg(18));
    QCOMPARE(ranked.find(text, 0).size(), std::size_t(0));
}

void TestRankedSearch::followsTheBook()
{
    AddressBook book;
    Node* category = require(book.AddCategory("A"));
    require(book.AddEntry(category, gbk(QStringLiteral("百度")), "x"));
    search::RankedSearch ranked(book);
    // Searching before the rename gives the search the old name to hold on to; otherwise the
    // checks below would prove little.
    QCOMPARE(names(ranked.find(QStringLiteral("bd"), 20)), QStringLiteral("百度"));
    QVERIFY(book.RenameNode(category->child(0), gbk(QStringLiteral("新浪"))));
    // Whoever changes the book has to call this before the next find; then bd no longer finds the
    // entry and xl, for 新浪, does.
    ranked.invalidateIndex();
    QCOMPARE(names(ranked.find(QStringLiteral("bd"), 20)), QString());
    QCOMPARE(names(ranked.find(QStringLiteral("xl"), 20)), QStringLiteral("新浪"));
}

// Runs the slots without creating an application object.
QTEST_APPLESS_MAIN(TestRankedSearch)
#include "tst_rankedsearch.moc"
