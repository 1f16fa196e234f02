/*
 * Checks how a book is searched: the table of pinyin readings, the filter that hides what a query
 * does not find, and the parts of a name a match highlights. Most tests fill a fresh book with one
 * small fixture, set a query on a BookFilter, run it and compare the shown tree, written out as a
 * string. Results are read after run(), and a change to the book is followed by invalidateIndex()
 * before the next run. The query tests reach the same query by several routes, because the way
 * there must not change what is shown.
 */
#include "model/AddressBook.h"
#include "model/Node.h"
#include "platform/TextCodec.h"
#include "search/BookFilter.h"
#include "search/NodeMatcher.h"
#include "search/PinyinTable.h"
#include "support/FixtureBook.h"

#include <QtTest>

using namespace linkbar;
using testsupport::require;

namespace {

// The literals are UTF-8, while the book holds the codec's bytes, two for a Chinese character.
QByteArray gbk(const char* utf8)
{
    return platform::toAnsi(QString::fromUtf8(utf8));
}

// Categories and entries with Chinese names (simplified and traditional, polyphones), ASCII in
// names, web, mail and file addresses. 華 and 碼 end in the bytes of "A" and "a".
void fillFixture(AddressBook& book)
{
    struct Entry
    {
        const char* name;
        const char* address;
    };
    struct Category
    {
        const char* name;
        std::vector<Entry> entries;
    };
    // The expected trees and counts rest on these names, addresses and their order: keptNodes
    // takes category 1 for 邮件, and the row for "j" lists the nodes with that letter. An entry
    // added here can turn up in any of those rows.
    const std::vector<Category> categories = {
        {"常用网站",
         {{"百度", "http://www.baidu.com/"},
          {"新浪网", "http://www.sina.com.cn"},
          {"重庆日报", "http://www.ccn.com.cn"},
          {"中国银行", "http://www.boc.cn"}}},
        {"邮件", {{"张三", "mailto:zhangsan@example.com"}, {"QQ邮箱", "http://mail.qq.com"}}},
        {"文档",
         {{"年度报告", "/home/user/docs/report2024.pdf"},
          {"說明書", "C:\\Users\\me\\manual.chm"},
          {"綠色軟件", "http://www.lvse.cn"}}},
        {"银行", {{"工商", "http://www.icbc.com.cn"}}},
        {"華夏", {{"碼表", "http://www.xyz.org/"}}},
    };
    for (const Category& c : categories) {
        Node* category = require(book.AddCategory(gbk(c.name)));
        for (const Entry& e : c.entries)
            require(book.AddEntry(category, gbk(e.name), gbk(e.address)));
    }
}

// The shown tree, one node a line indented by tabs, lines joined by "|".
QString shown(const search::BookFilter& filter)
{
    QStringList out;
    // Slot 0 is the root, which is not written itself. The walk is a lambda returning nothing
    // because QCOMPARE leaves its function with a bare return, which shown(), returning a string,
    // could not hold.
    std::function<void(int, int)> walk = [&](int slot, int depth) {
        for (int row = 0; row < filter.childCount(slot); ++row) {
            const int child = filter.child(slot, row);
            // Checked on the way down: parentSlot() and row() must lead back to the place child()
            // came from.
            QCOMPARE(filter.parentSlot(child), slot);
            QCOMPARE(filter.row(child), row);
            out += QString(depth, u'\t') + platform::fromAnsi(filter.node(child)->text());
            walk(child, depth + 1);
        }
    };
    walk(0, 0);
    return out.join(u'|');
}

} // namespace

// queries, impliedWords and highlights run once for each row of their _data slot. Each slot that
// needs a book makes its own, so no test depends on another.
class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    void readingTable();
    void queries_data();
    void queries();
    void impliedWords_data();
    void impliedWords();
    void highlights_data();
    void highlights();
    void keptNodes();
    void searchingLeavesTheBook();
};

// The table comes from Unicode's data: every GBK character with a reading, polyphones with all.
void TestSearch::readingTable()
{
    // The simplified characters of GB 2312 are fewer than 7000, so a count this high means that
    // the many others of GBK are in the table too.
    QVERIFY(search::PinyinTable::characterCount() > 20000);
    // Looks a character up by its two bytes, which gives a set of readings, then turns each
    // syllable id of that set into text. The casts matter because char may be signed and the bytes
    // of a Chinese character would then be negative.
    auto readings = [](const char* utf8) {
        const QByteArray bytes = gbk(utf8);
        const int set = search::PinyinTable::readingSet(static_cast<unsigned char>(bytes[0]),
                                                        static_cast<unsigned char>(bytes[1]));
        QStringList out;
        for (auto id = search::PinyinTable::syllablesBegin(set);
             id != search::PinyinTable::syllablesEnd(set); ++id) {
            const std::string_view s = search::PinyinTable::syllable(*id);
            // The length goes along because a string_view need not end in a NUL.
            out += QString::fromLatin1(s.data(), qsizetype(s.size()));
        }
        return out;
    };
    // value(0) gives an empty string when there are no readings, so a gap in the table fails the
    // comparison instead of reading past the list.
    QCOMPARE(readings("百").value(0), QStringLiteral("bai"));
    QVERIFY(readings("重").contains(QStringLiteral("zhong")));
    QVERIFY(readings("重").contains(QStringLiteral("chong")));
    QVERIFY(readings("行").contains(QStringLiteral("hang")));
    // ü is typed as v or as u, so 綠 has to be listed under both; the lvse and luse rows below rely
    // on it.
    QVERIFY(readings("綠").contains(QStringLiteral("lv")));
    QVERIFY(readings("綠").contains(QStringLiteral("lu")));
    // The full-width comma also takes two bytes but has no reading: its set is empty and the loop
    // does not run.
    QCOMPARE(readings("，"), QStringList());
}

void TestSearch::queries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("visible");
    // Counts matches, not lines shown: a category in sight merely as the parent of a match is left
    // out.
    QTest::addColumn<int>("count");

    // Two lines but one match, since 常用网站 is there just to hold 百度.
    const QString baidu = QStringLiteral("常用网站|\t百度");
    QTest::newRow("initials") << "bd" << baidu << 1;
    QTest::newRow("syllables") << "baidu" << baidu << 1;
    QTest::newRow("upper case") << "BaiDu" << baidu << 1;
    QTest::newRow("syllables as words") << "bai du" << baidu << 1;
    // Each syllable may be typed whole or cut short: baid is bai and d, the next rows are b and
    // du, then ba and d.
    QTest::newRow("whole then initial") << "baid" << baidu << 1;
    QTest::newRow("initial then whole") << "bdu" << baidu << 1;
    QTest::newRow("beginnings of syllables") << "bad" << baidu << 1;
    QTest::newRow("characters") << "百度" << baidu << 1;
    QTest::newRow("polyphone, first reading") << "zhongqing"
                                              << "常用网站|\t重庆日报" << 1;
    QTest::newRow("polyphone, other reading") << "chongqing"
                                              << "常用网站|\t重庆日报" << 1;
    QTest::newRow("polyphone initials") << "cq"
                                        << "常用网站|\t重庆日报" << 1;
    // The category 银行 matches, and its entry 工商 counts with it although nothing in 工商 itself fits;
    // with 中国银行 that makes 3.
    QTest::newRow("polyphone in a category and an entry") << "yinhang"
                                                          << "常用网站|\t中国银行|银行|\t工商" << 3;
    QTest::newRow("category shows all its entries") << "银行"
                                                    << "常用网站|\t中国银行|银行|\t工商" << 3;
    QTest::newRow("traditional") << "shuoming"
                                 << "文档|\t說明書" << 1;
    QTest::newRow("traditional, ü as v") << "lvse"
                                         << "文档|\t綠色軟件" << 1;
    QTest::newRow("traditional, ü as u") << "luse"
                                         << "文档|\t綠色軟件" << 1;
    QTest::newRow("ASCII and pinyin in one name") << "qqyx"
                                                  << "邮件|\tQQ邮箱" << 1;
    QTest::newRow("host") << "sina"
                          << "常用网站|\t新浪网" << 1;
    QTest::newRow("path") << "baidu.com/" << baidu << 1;
    // The web addresses of the fixture begin with http, so searching the scheme would show nearly
    // the whole book.
    QTest::newRow("scheme not searched") << "http"
                                         << "" << 0;
    QTest::newRow("mail address") << "example"
                                  << "邮件|\t张三" << 1;
    QTest::newRow("mailto: not searched") << "mailto"
                                          << "" << 0;
    QTest::newRow("file name") << "report"
                               << "文档|\t年度报告" << 1;
    // Of a file's path just the last part is searched: report finds the entry in the row above,
    // its folder docs does not.
    QTest::newRow("file's folder not searched") << "docs"
                                                << "" << 0;
    QTest::newRow("file name after backslashes") << "MANUAL"
                                                 << "文档|\t說明書" << 1;
    // The words may be found in different places of one node: bd in the name, baidu.com in the
    // address.
    QTest::newRow("words in one node") << "bd baidu.com" << baidu << 1;
    // Each word finds an entry of its own, but no single node has both.
    QTest::newRow("words in different nodes") << "zhangsan bd"
                                              << "" << 0;
    QTest::newRow("ideographic space between words") << "bai　du" << baidu << 1;
    // No j in any name or address: 件 (jian), 告 (also ju) and 夏 (also jia) are read with one.
    QTest::newRow("one letter, a reading's first")
        << "j"
        << "邮件|\t张三|\tQQ邮箱|文档|\t年度报告|\t綠色軟件|華夏|\t碼表" << 7;
    // The address of 碼表 holds xyz, but a beginning is not enough when the rest of the word is
    // missing.
    QTest::newRow("nothing matches") << "xyzzy"
                                     << "" << 0;
    // Not the second bytes of 華 and 碼, whatever the case.
    QTest::newRow("letter inside a Chinese character")
        << "A"
        << "常用网站|\t百度|\t新浪网|邮件|\t张三|\tQQ邮箱|文档|\t說明書" << 5;
    // Words whose bytes are inside another word's, yet found elsewhere or not at all.
    QTest::newRow("a letter inside a Chinese character's bytes is a word of its own") << "a 碼表"
                                                                                      << "" << 0;
    // zhongqing alone finds 重庆日报. A spelling has to start where a syllable starts, so hongqing
    // finds nothing and, as both words are needed, empties the result; dropping it as part of the
    // longer word would be wrong.
    QTest::newRow("the middle of a pinyin spelling is a word of its own") << "hongqing zhongqing"
                                                                          << "" << 0;
}

// A query with words that other words of it imply (repeated, or inside a longer word that is
// found only as typed, or beginning a pinyin spelling) shows what the plain query shows, and
// keeps only the words that matter; a paste of many words keeps a few.
void TestSearch::impliedWords_data()
{
    // The plain query must show the same tree as the full one; the number is what the filter keeps
    // of the full query, not of the plain one.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<int>("words"); // the query keeps

    auto times = [](const QString& words, int n) {
        QString text;
        for (int i = 0; i < n; ++i)
            text += words;
        return text;
    };
    QTest::newRow("a word twice") << "bd bd"
                                  << "bd" << 1;
    QTest::newRow("in other cases") << "BD Bd bd"
                                    << "bd" << 1;
    // The text is 32766 characters long, three for each copy, yet one word remains.
    QTest::newRow("pasted ten thousand times") << times(QStringLiteral(" co"), 10922) << "co" << 1;
    QTest::newRow("many words, repeated")
        << times(QStringLiteral("bd 百 www. "), 3000) << "bd 百 www." << 3;
    // The dot keeps baidu.com from being a pinyin spelling, so it is found as typed, and wherever
    // it is found com is found too.
    QTest::newRow("inside a longer word") << "com baidu.com"
                                          << "baidu.com" << 1;
    QTest::newRow("inside, after it") << "baidu.com aidu"
                                      << "baidu.com" << 1;
    QTest::newRow("beginning of a spelling") << "bai baidu"
                                             << "baidu" << 1;
    // The longer word comes second here and has to push out one already taken; cq is no part of it
    // and stays.
    QTest::newRow("a spelling after its beginning") << "zhong zhongqing cq"
                                                    << "zhongqing cq" << 2;
    QTest::newRow("characters inside characters") << "银 中国银行"
                                                  << "中国银行" << 1;
    QTest::newRow("beginning of a word of letters and digits") << "report report2024"
                                                               << "report2024" << 1;
    // 2024 is inside the longer word but does not begin it, so both are kept. The tree is still
    // that of report2024 alone, because the file name holds both.
    QTest::newRow("digits inside a spelling stay") << "2024 report2024"
                                                   << "report2024" << 2;
    // baidu can be found as the reading of 百度, where aidu is not, so the one does not imply the
    // other. Compare aidu after baidu.com above, which is dropped.
    QTest::newRow("a spelling's middle stays") << "aidu baidu"
                                               << "aidu baidu" << 2;
    // Fourteen different letters, 1400 words in all: once the limit is reached the later letters
    // are dropped, and the tree must be the one the first eight give.
    QTest::newRow("many different words")
        << times(QStringLiteral("a b c d e f g h i j k l m n "), 100) << "a b c d e f g h"
        << int(search::SearchQuery::kMostWords);
}

void TestSearch::impliedWords()
{
    QFETCH(QString, query);
    QFETCH(QString, plain);
    QFETCH(int, words);
    AddressBook book;
    fillFixture(book);
    search::BookFilter expected(book);
    expected.setQuery(plain);
    expected.run();
    search::BookFilter filter(book);
    filter.setQuery(query);
    filter.run();
    QCOMPARE(int(filter.query().words().size()), words);
    QCOMPARE(shown(filter), shown(expected));
    QCOMPARE(filter.matchCount(), expected.matchCount());
    // Typed key by key, each key narrowing the last search.
    search::BookFilter typed(book);
    // At most the first 200 keys are typed one by one, as a run for each of some 30000 would take
    // long. The full query then follows in one step; for a short query that sets the same text
    // again, which must change nothing.
    for (qsizetype i = 1; i <= qMin(query.size(), qsizetype(200)); ++i) {
        typed.setQuery(query.left(i));
        typed.run();
    }
    typed.setQuery(query);
    typed.run();
    QCOMPARE(shown(typed), shown(expected));
}

// Each query searched at once, typed key by key (each key narrowing the last search), and
// reached by erasing from a longer query (widening it).
void TestSearch::queries()
{
    QFETCH(QString, query);
    QFETCH(QString, visible);
    QFETCH(int, count);
    AddressBook book;
    fillFixture(book);
    search::BookFilter filter(book);
    search::BookFilter typed(book);
    search::BookFilter erased(book);
    filter.setQuery(query);
    filter.run();
    for (qsizetype i = 1; i <= query.size(); ++i) {
        typed.setQuery(query.left(i));
        typed.run();
    }
    // With bd the filter first runs bdq, then bd: nodes hidden by the longer query have to come
    // back, so narrowing the last result would not do.
    for (const QString& text : {query + QStringLiteral("q"), query}) {
        erased.setQuery(text);
        erased.run();
    }
    for (const search::BookFilter* f : {&filter, &typed, &erased}) {
        QCOMPARE(shown(*f), visible);
        QCOMPARE(f->matchCount(), count);
        if (count > 0) {
            // firstMatch() is a slot, and slot 0 is the root, so 0 can stand for no match.
            // isMatch() then makes sure the slot is a match and not a parent shown above one, as
            // 常用网站 is for bd.
            QVERIFY(f->firstMatch() > 0);
            QVERIFY(f->isMatch(f->firstMatch()));
        } else {
            QCOMPARE(f->firstMatch(), 0);
        }
    }
}

void TestSearch::highlights_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("query");
    // Each part is first-last with the last left out, counted in characters and not in bytes: 箱 in
    // QQ邮箱 is 3-4, where bytes would give 4-6.
    QTest::addColumn<QString>("parts");

    QTest::newRow("pinyin") << "百度一下"
                            << "bd"
                            << "0-2";
    QTest::newRow("pinyin inside") << "中国银行"
                                   << "yh"
                                   << "2-4";
    QTest::newRow("text") << "QQ邮箱"
                          << "qq"
                          << "0-2";
    QTest::newRow("characters") << "QQ邮箱"
                                << "箱"
                                << "3-4";
    // 度 is 1-2 and 下 is 3-4; the unmatched 一 between them keeps the two parts separate.
    QTest::newRow("two words") << "百度一下"
                               << "du xia"
                               << "1-2 3-4";
    // www is not in the name, so there is nothing to mark.
    QTest::newRow("address only") << "百度"
                                  << "www"
                                  << "";
}

void TestSearch::highlights()
{
    QFETCH(QString, name);
    QFETCH(QString, query);
    QFETCH(QString, parts);
    QStringList found;
    for (const auto& [first, last] :
         search::NodeMatcher::highlights(platform::toAnsi(name), search::SearchQuery(query)))
        found += QString::number(first) + u'-' + QString::number(last);
    QCOMPARE(found.join(u' '), parts);
}

// A node added or renamed while searching stays in sight until it is forgotten, also when the
// query does not match it; a deleted one is forgotten with its subtree.
void TestSearch::keptNodes()
{
    AddressBook book;
    fillFixture(book);
    search::BookFilter filter(book);
    filter.setQuery(QStringLiteral("bd"));
    Node* mail = book.category(1);
    // Neither the name nor the address fits bd, so the entry can be in sight just because it is
    // kept.
    Node* added = require(book.AddEntry(mail, gbk("新的"), "http://new"));
    filter.invalidateIndex();
    // The book has changed, so the index is dropped first; keep() then takes effect with the run
    // that follows.
    filter.keep(added);
    filter.run();
    // 邮件 comes back as the parent of the kept entry, while its other entries stay hidden.
    QCOMPARE(shown(filter), QStringLiteral("常用网站|\t百度|邮件|\t新的"));
    // A kept node is shown but not counted as a match.
    QCOMPARE(filter.matchCount(), 1);
    // Slots number the shown nodes from the top, after 0 for the root: 常用网站 1, 百度 2, 邮件 3, 新的 4.
    QCOMPARE(filter.slotOf(added), 4);

    // Comes before DeleteNode because it is given the node itself and has to find what is kept
    // below it while the subtree is still in the book.
    filter.forgetSubtree(mail);
    book.DeleteNode(mail);
    filter.invalidateIndex();
    filter.run();
    QCOMPARE(shown(filter), QStringLiteral("常用网站|\t百度"));
}

// A search reads the book: names, lines and node count stay as they were.
void TestSearch::searchingLeavesTheBook()
{
    AddressBook book;
    fillFixture(book);
    // A copy taken before the searches, to compare with the book's lines afterwards.
    const std::vector<QByteArray> lines = book.lines().toVector();
    QByteArrayList names;
    book.forEachPreOrder([&](const Node* n, int) { names += n->text(); });
    search::BookFilter filter(book);
    for (const char* q : {"bd", "a", "银行", "x y"}) {
        filter.setQuery(QString::fromUtf8(q));
        filter.run();
    }
    QByteArrayList after;
    book.forEachPreOrder([&](const Node* n, int) { after += n->text(); });
    // Equal lists mean the same number of nodes with the same names in the same order.
    QCOMPARE(after, names);
    QVERIFY(book.lines() == lines);
}

// Runs the slots with a core application, without a GUI.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
