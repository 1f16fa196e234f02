// The link rule, the bookmark file reader and the import and export built on them.
#include "bookmarks/BookmarkExport.h"
#include "bookmarks/BookmarkFile.h"
#include "bookmarks/BookmarkImport.h"
#include "bookmarks/HtmlText.h"
#include "bookmarks/LinkRule.h"
#include "platform/TextCodec.h"
#include "support/BookShape.h"
#include "support/Files.h"
#include "support/FixtureBook.h"
#include "support/VerifyOk.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace linkbar;
using namespace linkbar::bookmarks;
using platform::toAnsi;
using testsupport::require;
using testsupport::shape;

namespace {

// An export as a browser writes it: nested folders, attributes, entities, a bookmarklet and an
// empty folder. The folder names are Chinese; %1 is the META line.
const char kExport[] = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                       "<!-- This is an automatically generated file.\n"
                       "     It will be read and overwritten.\n"
                       "     DO NOT EDIT! -->\n"
                       "%1\n"
                       "<TITLE>Bookmarks</TITLE>\n"
                       "<H1>Bookmarks</H1>\n"
                       "<DL><p>\n"
                       "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\" "
                       "PERSONAL_TOOLBAR_FOLDER=\"true\">书签栏</H3>\n"
                       "    <DL><p>\n"
                       "        <DT><A HREF=\"https://www.baidu.com/\" ADD_DATE=\"1700000002\" "
                       "ICON=\"data:image/png;base64,iVBOR>w0\">百度一下，你就知道</A>\n"
                       "        <DT><H3 ADD_DATE=\"1700000003\">开发</H3>\n"
                       "        <DL><p>\n"
                       "            <DT><A HREF=\"https://example.com/search?q=a&amp;b=c\" "
                       "ADD_DATE=\"1700000004\">Q&amp;A &lt;docs&gt; &#20013;&#x6587;</A>\n"
                       "            <DT><A HREF=\"javascript:alert(1)\">书签小程序</A>\n"
                       "            <DT><A HREF=\"ftp://ftp.example.org/pub/\">  FTP\n"
                       "                 server  </A>\n"
                       "        </DL><p>\n"
                       "        <DT><H3>空文件夹</H3>\n"
                       "        <DL><p>\n"
                       "        </DL><p>\n"
                       "    </DL><p>\n"
                       "    <DT><A HREF=\"mailto:zhangsan@example.com\">张三</A>\n"
                       "    <DT><A HREF=\"http://www.sina.com.cn\"></A>\n"
                       "</DL><p>\n";

QByteArray exportIn(const char* meta, const char* encoding)
{
    const QString text = QString::fromUtf8(kExport).arg(QString::fromUtf8(meta));
    if (QByteArray(encoding) == "GBK")
        return toAnsi(text);
    return text.toUtf8();
}

const char kUtf8Meta[] = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">";
const char kGbkMeta[] = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">";

QByteArray lines(const AddressBook& b)
{
    QByteArray out;
    for (const QByteArray& line : b.lines())
        out += line + '|';
    return out;
}

} // namespace

class TestBookmarks : public QObject
{
    Q_OBJECT

private slots:
    void linkAddress_data();
    void linkAddress();
    void plainWebAddresses_data();
    void plainWebAddresses();
    void linkName_data();
    void linkName();
    void recognisesTheFormat_data();
    void recognisesTheFormat();
    void importsAnExport_data();
    void importsAnExport();
    void exportsTheBook();
    void roundTrip();
    void hrefOfPaths_data();
    void hrefOfPaths();
    void references_data();
    void references();
    void anchorText_data();
    void anchorText();
    void limits_data();
    void limits();
    void importedNames_data();
    void importedNames();
    void importBoundedInBytes_data();
    void importBoundedInBytes();
};

void TestBookmarks::linkAddress_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QByteArray>("address"); // "" when refused

    QTest::newRow("http") << "http://www.sina.com.cn/" << QByteArray("http://www.sina.com.cn/");
    QTest::newRow("https, blanks around") << "  https://example.com/a?b=1#c \n"
                                          << QByteArray("https://example.com/a?b=1#c");
    QTest::newRow("scheme in capitals") << "HTTP://EXAMPLE.COM" << QByteArray("HTTP://EXAMPLE.COM");
    QTest::newRow("ftp") << "ftp://ftp.example.org/pub" << QByteArray("ftp://ftp.example.org/pub");
    QTest::newRow("mailto") << "mailto:zhangsan@example.com"
                            << QByteArray("mailto:zhangsan@example.com");
    QTest::newRow("Chinese kept as GBK")
        << "http://www.example.com/中文" << toAnsi(QStringLiteral("http://www.example.com/中文"));
    QTest::newRow("beyond GBK percent-escaped")
        << "http://example.com/\U0001F600" << QByteArray("http://example.com/%F0%9F%98%80");
    QTest::newRow("javascript") << "javascript:alert(1)" << QByteArray();
    QTest::newRow("data") << "data:text/html,<b>x</b>" << QByteArray();
    QTest::newRow("no scheme") << "www.example.com" << QByteArray();
    QTest::newRow("web address without host") << "http:///path" << QByteArray();
    QTest::newRow("mailto without address") << "mailto:" << QByteArray();
    QTest::newRow("line break inside") << "http://a.com/\nhttp://b.com/" << QByteArray();
    QTest::newRow("several hundred KB")
        << "http://example.com/" + QString(300 * 1024, QLatin1Char('a')) << QByteArray();
    QTest::newRow("file that does not exist") << "file:///no/such/file.txt" << QByteArray();
    QTest::newRow("file: folder") << QUrl::fromLocalFile(QDir::tempPath()).toString()
                                  << QByteArray();
}

void TestBookmarks::linkAddress()
{
    QFETCH(QString, link);
    QFETCH(QByteArray, address);
    QCOMPARE(bookmarks::linkAddress(link), address);
}

// The link rule answers plain http and https addresses by a shortcut; it must answer exactly as
// the full rule does, also on the inputs that come close to its edges.
void TestBookmarks::plainWebAddresses_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("kept");

    const QString longPath(bookmarks::kLongestLink - 13, QLatin1Char('a'));
    const struct
    {
        const char* name;
        QString link;
        bool kept;
    } cases[] = {
        {"shortest", QStringLiteral("http://a"), true},
        {"mixed case scheme", QStringLiteral("HtTpS://Example.COM/Path?Q=1#F"), true},
        {"port", QStringLiteral("http://host:8080/"), true},
        {"user name", QStringLiteral("https://user:pw@host/"), true},
        {"two @", QStringLiteral("http://a@b@c/"), true},
        {"@ before the host only", QStringLiteral("http://@host"), true},
        {"@ in the query", QStringLiteral("https://host?q=@"), true},
        {"@ in the fragment", QStringLiteral("https://host#@"), true},
        {"@ in the path", QStringLiteral("https://host/@"), true},
        {"blank in the path", QStringLiteral("http://host/a b"), true},
        {"blanks around", QStringLiteral(" http://host/\t"), true},
        {"Chinese path", QStringLiteral("http://host/中文"), true},
        {"Latin-1 path", QStringLiteral("http://host/caf\u00e9"), true},
        {"beyond GBK", QStringLiteral("http://host/\U0001F600"), true},
        {"full-width host", QStringLiteral("http://\uff48ost/"), true},
        {"longest", QStringLiteral("https://host/") + longPath, true},
        {"one too long", QStringLiteral("https://host/a") + longPath, false},
        {"no host", QStringLiteral("https://"), false},
        {"no host, capitals", QStringLiteral("HTTP:///x"), false},
        {"only a user name", QStringLiteral("https://user@/path"), false},
        {"only a port", QStringLiteral("https://:80/"), false},
        {"user name and port", QStringLiteral("https://user@:80/"), false},
        {"blank in the host", QStringLiteral("http://ho st/"), false},
        {"delete character", QStringLiteral("http://host/\x7f"), false},
        {"line break", QStringLiteral("http://host/\nx"), false},
        {"one slash", QStringLiteral("http:/host/x"), false},
        {"backslashes", QStringLiteral("http:\\\\host\\x"), false},
        {"longer scheme", QStringLiteral("httpss://host"), false},
        {"other scheme", QStringLiteral("httpx://host"), false},
        {"scheme alone", QStringLiteral("http"), false},
        {"empty", QString(), false},
    };
    for (const auto& c : cases)
        QTest::newRow(c.name) << c.link << c.kept;
}

void TestBookmarks::plainWebAddresses()
{
    QFETCH(QString, link);
    QFETCH(bool, kept);
    const QByteArray address = bookmarks::linkAddress(link);
    QCOMPARE(address, bookmarks::linkAddressByFullRule(link));
    QCOMPARE(!address.isEmpty(), kept);
}

void TestBookmarks::linkName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("title") << "新浪首页" << QByteArray("http://www.sina.com.cn/")
                           << toAnsi(QStringLiteral("新浪首页"));
    QTest::newRow("title blanks and breaks made single spaces")
        << " \t新浪\r\n  首页 " << QByteArray("http://a.b/") << toAnsi(QStringLiteral("新浪 首页"));
    QTest::newRow("no title: address less its scheme")
        << "" << QByteArray("https://example.com/a") << QByteArray("example.com/a");
    QTest::newRow("no title: mail") << "   " << QByteArray("mailto:a@b.cn") << QByteArray("a@b.cn");
    QTest::newRow("no title: path")
        << "" << QByteArray("/home/u/a.txt") << QByteArray("/home/u/a.txt");
    QTest::newRow("no title: drive letter path")
        << "" << QByteArray("C:\\a.txt") << QByteArray("C:\\a.txt");
    QTest::newRow("long title cut") << QString(100, QChar(0x4E2D)) << QByteArray("http://a.b/")
                                    << toAnsi(QString(kLongestName, QChar(0x4E2D)));
    QTest::newRow("cut never splits a character")
        << QString(kLongestName - 1, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600x")
        << QByteArray("http://a.b/") << QByteArray(kLongestName - 1, 'a');
    QTest::newRow("beyond GBK becomes ?")
        << QString::fromUcs4(U"a\U0001F600b") << QByteArray("http://a.b/") << QByteArray("a?b");
    // Nothing in a name moves a terminal's cursor or turns the text around.
    QTest::newRow("control characters left out")
        << QStringView(u"a\x1b[2Jb\bc\x7f"
                       "d\0e\x07",
                       13)
               .toString()
        << QByteArray("http://a.b/") << QByteArray("a[2Jbcde");
    QTest::newRow("direction marks left out")
        << QStringLiteral("photo\u202Egpj.exe") << QByteArray("http://a.b/")
        << QByteArray("photogpj.exe");
    QTest::newRow("every embedding, override and isolate")
        << QStringLiteral("\u202Aa\u202Bb\u202Cc\u202Dd\u2066e\u2067f\u2068g\u2069")
        << QByteArray("http://a.b/") << QByteArray("abcdefg");
    QTest::newRow("blanks around a control character made one")
        << QStringLiteral("a \x1b b") << QByteArray("http://a.b/") << QByteArray("a b");
    QTest::newRow("nothing but controls: the address instead")
        << QStringLiteral("\x1b\u202E\x07") << QByteArray("http://a.b/") << QByteArray("a.b/");
    QTest::newRow("a megabyte of blanks before the title: only its start is looked at")
        << QString(1 << 20, u' ') + QStringLiteral("title") << QByteArray("http://a.b/")
        << QByteArray("a.b/");
}

void TestBookmarks::linkName()
{
    QFETCH(QString, title);
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, name);
    QCOMPARE(bookmarks::linkName(title, address), name);
}

void TestBookmarks::recognisesTheFormat_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("recognised");
    QTest::newRow("as browsers write it") << exportIn(kUtf8Meta, "UTF-8") << true;
    QTest::newRow("byte-order mark, blank lines, lower case")
        << QByteArray("\xEF\xBB\xBF\r\n\n<!doctype netscape-bookmark-file-1>\n<DL></DL>") << true;
    QTest::newRow("an ordinary page")
        << QByteArray("<!DOCTYPE html><html><a href=\"http://a.b/\">x</a></html>") << false;
    QTest::newRow("doctype further down")
        << QByteArray("<html>\n<!DOCTYPE NETSCAPE-Bookmark-file-1>") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestBookmarks::recognisesTheFormat()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, recognised);
    QCOMPARE(BookmarkFile::looksLikeOne(bytes), recognised);
    QCOMPARE(BookmarkFile::parse(bytes).has_value(), recognised);
}

void TestBookmarks::importsAnExport_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8 declared") << exportIn(kUtf8Meta, "UTF-8");
    QTest::newRow("UTF-8, nothing declared") << exportIn("", "UTF-8");
    QTest::newRow("GBK declared as gb2312") << exportIn(kGbkMeta, "GBK");
    QTest::newRow("GBK, nothing declared") << exportIn("", "GBK");
}

void TestBookmarks::importsAnExport()
{
    QFETCH(QByteArray, bytes);
    const std::optional<BookmarkFile> file = BookmarkFile::parse(bytes);
    QVERIFY(file);
    QCOMPARE(file->folders.size(), size_t(4));
    QCOMPARE(file->path(2), QStringList({QStringLiteral("书签栏"), QStringLiteral("开发")}));
    QCOMPARE(file->folders[2].links[0].href, QStringLiteral("https://example.com/search?q=a&b=c"));
    QCOMPARE(file->folders[2].links[0].title, QStringLiteral("Q&A <docs> 中文"));

    const BookmarkImport import(*file, QStringLiteral("bookmarks"));
    // The bookmarklet is left out; the empty folder gives no category.
    QCOMPARE(import.entryCount(), 5);

    AddressBook book;
    require(book.AddCategory("old"));
    const AddressBook::AddResult last = import.addTo(book);
    QVERIFY_OK(last);
    QCOMPARE(last.node, book.category(3));
    QCOMPARE(shape(book),
             toAnsi(QStringLiteral("old,bookmarks(张三,www.sina.com.cn),书签栏(百度一下，你就知道),"
                                   "书签栏/开发(Q&A <docs> 中文,FTP server)")));
    QCOMPARE(lines(book), toAnsi(QStringLiteral(
                              "old|bookmarks|mailto:zhangsan@example.com|http://www.sina.com.cn|"
                              "书签栏|https://www.baidu.com/|书签栏/开发|"
                              "https://example.com/search?q=a&b=c|ftp://ftp.example.org/pub/|")));
}

void TestBookmarks::exportsTheBook()
{
    AddressBook book;
    Node* a = require(book.AddCategory(toAnsi(QStringLiteral("常用 & <网站>"))));
    require(
        book.AddEntry(a, toAnsi(QStringLiteral("新浪")), "http://www.sina.com.cn/?a=1&b=\"2\""));
    Node* deep = require(book.AddEntry(a, "deep", "mailto:a@b.cn"));
    require(book.AddEntry(deep, "under", "http://under/"));
    require(book.AddCategory("empty"));

    const QByteArray expected =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
        "<!-- This is an automatically generated file.\n"
        "     It will be read and overwritten.\n"
        "     DO NOT EDIT! -->\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
        "<TITLE>Bookmarks</TITLE>\n"
        "<H1>Bookmarks</H1>\n"
        "<DL><p>\n"
        "    <DT><H3>常用 &amp; &lt;网站&gt;</H3>\n"
        "    <DL><p>\n"
        "        <DT><A HREF=\"http://www.sina.com.cn/?a=1&amp;b=&quot;2&quot;\">新浪</A>\n"
        "        <DT><A HREF=\"mailto:a@b.cn\">deep</A>\n"
        "        <DT><H3>deep</H3>\n"
        "        <DL><p>\n"
        "            <DT><A HREF=\"http://under/\">under</A>\n"
        "        </DL><p>\n"
        "    </DL><p>\n"
        "    <DT><H3>empty</H3>\n"
        "    <DL><p>\n"
        "    </DL><p>\n"
        "</DL><p>\n";
    QCOMPARE(BookmarkExport::toHtml(book), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.html"));
    QVERIFY_OK(BookmarkExport::writeFile(book, path));
    QCOMPARE(testsupport::readFile(path), expected);
    QVERIFY(
        !BookmarkExport::writeFile(book, dir.filePath(QStringLiteral("no/such/dir.html"))).ok());
}

void TestBookmarks::roundTrip()
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("说明 1.txt"));
    testsupport::writeFile(local, {});
    AddressBook book;
    Node* a = require(book.AddCategory(toAnsi(QStringLiteral("常用网站"))));
    require(book.AddEntry(a, toAnsi(QStringLiteral("新浪")), "http://www.sina.com.cn/"));
    require(
        book.AddEntry(a, toAnsi(QStringLiteral("文件")), toAnsi(QDir::toNativeSeparators(local))));
    Node* m = require(book.AddCategory(toAnsi(QStringLiteral("邮件 & 朋友"))));
    require(book.AddEntry(m, toAnsi(QStringLiteral("张三")), "mailto:zhangsan@example.com"));
    require(book.AddEntry(m, "Q&A <x>", "https://example.com/?q=a&b=c"));

    const std::optional<BookmarkFile> file = BookmarkFile::parse(BookmarkExport::toHtml(book));
    QVERIFY(file);
    AddressBook back;
    QVERIFY_OK(BookmarkImport(*file, QStringLiteral("unused")).addTo(back));
    QCOMPARE(shape(back), shape(book));
    QCOMPARE(lines(back), lines(book));
}

void TestBookmarks::hrefOfPaths_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("href");
    QTest::newRow("web address") << "http://a.b/c?d"
                                 << "http://a.b/c?d";
    QTest::newRow("mail") << "mailto:a@b.cn"
                          << "mailto:a@b.cn";
    QTest::newRow("path") << "/home/u/收藏/a b.url"
                          << "file:///home/u/%E6%94%B6%E8%97%8F/a%20b.url";
    QTest::newRow("drive letter path") << "C:\\Documents and Settings\\u\\Favorites\\a.url"
                                       << "file:///C:/Documents%20and%20Settings/u/Favorites/a.url";
    QTest::newRow("share") << "\\\\server\\share\\a.url"
                           << "file://server/share/a.url";
    QTest::newRow("anything else") << "www.example.com"
                                   << "www.example.com";
}

void TestBookmarks::hrefOfPaths()
{
    QFETCH(QString, address);
    QFETCH(QString, href);
    QCOMPARE(BookmarkExport::href(address), href);
}

void TestBookmarks::references_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("resolved");
    QTest::newRow("named") << "&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos;&nbsp;d"
                           << "<a> & \"b\" 'c' d";
    QTest::newRow("numbers") << "&#20013;&#x6587;&#X1F600;" << QString::fromUcs4(U"中文\U0001F600");
    QTest::newRow("a run of & before one") << "&&&amp;&"
                                           << "&&&&";
    QTest::newRow("no semicolon") << "&amp &lt"
                                  << "&amp &lt";
    QTest::newRow("semicolon too far") << "&amp         ;"
                                       << "&amp         ;";
    QTest::newRow("unknown, empty, surrogate, zero, too large")
        << "&copy;&;&#xD800;&#0;&#x110000;&#;"
        << "&copy;&;&#xD800;&#0;&#x110000;&#;";
    QTest::newRow("resolved text is not read again") << "&amp;lt;"
                                                     << "&lt;";
}

void TestBookmarks::references()
{
    QFETCH(QString, text);
    QFETCH(QString, resolved);
    QCOMPARE(resolveReferences(text), resolved);
}

void TestBookmarks::anchorText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::newRow("as a browser puts it")
        << "<html><body><!--StartFragment--><a href=\"http://a.cn/\"><b>例子</b> &amp;\n 示例</a>"
           "<!--EndFragment--></body></html>"
        << "例子 & 示例";
    QTest::newRow("upper case, blanks in the closing tag") << "<A HREF=x>Title</a >"
                                                           << "Title";
    QTest::newRow("the first anchor") << "<abbr>x</abbr><a>one</a><a>two</a>"
                                      << "one";
    QTest::newRow("tags nested deeply inside")
        << "<a href=x>" + QString(QStringLiteral("<b><i>")).repeated(5000) + "deep</a>"
        << "deep";
    QTest::newRow("never closed") << "<a href=x>text"
                                  << "";
    QTest::newRow("no anchor") << "<b>text</b>"
                               << "";
    QTest::newRow("cut, never inside a pair")
        << "<a>" + QString(7, u'a') + QString::fromUcs4(U"\U0001F600") + "</a>" << QString(7, u'a');
    QTest::newRow("cut after references are resolved")
        << "<a>" + QStringLiteral("&amp;").repeated(10) + "</a>" << QString(8, u'&');
}

void TestBookmarks::anchorText()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(bookmarks::anchorText(html, 8), text);
}

namespace {

const QByteArray kHead = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";

QByteArray nested(int levels, const QByteArray& inside)
{
    return kHead + QByteArray("<DT><H3>f</H3>\n<DL><p>\n").repeated(levels) + inside +
           QByteArray("</DL><p>\n").repeated(levels);
}

QByteArray link(const QByteArray& title)
{
    return "<DT><A HREF=\"http://a.cn/\">" + title + "</A>\n";
}

} // namespace

// Files beyond what real exports hold: folders nested too deep, too many folders or links. What
// the limits leave out, and where the links go.
void TestBookmarks::limits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("links");
    QTest::addColumn<int>("topLinks");  // the links at the top
    QTest::addColumn<int>("lastDepth"); // the depth of the last folder that holds links
    QTest::addColumn<QString>("lastTitle");
    QTest::addColumn<bool>("flattened");
    QTest::addColumn<bool>("cut");

    const int deepest = BookmarkFile::kDeepestFolder;
    QTest::newRow("as deep as kept") << nested(deepest, link("bottom")) << deepest + 1 << 1 << 0
                                     << deepest << "bottom" << false << false;
    QTest::newRow("one level deeper: its links go one up")
        << nested(deepest + 1, link("bottom")) << deepest + 1 << 1 << 0 << deepest << "bottom"
        << true << false;
    QTest::newRow("100,000 levels") << nested(100000, link("bottom")) << deepest + 1 << 1 << 0
                                    << deepest << "bottom" << true << false;
    QTest::newRow("the links after a flattened folder go where they belong")
        << nested(deepest, nested(3, link("deeper")).mid(kHead.size()) + link("at the limit")) +
               link("top")
        << deepest + 1 << 3 << 1 << deepest << "at the limit" << true << false;
    QTest::newRow("lists without headings are no levels")
        << kHead + QByteArray("<DL><p>").repeated(1000) + "<DT><H3>f</H3><DL><p>" + link("x") << 2
        << 1 << 0 << 1 << "x" << false << false;
    const QByteArray folderWithLink = "<DT><H3>f</H3><DL><p>" + link("in a folder") + "</DL><p>";
    QTest::newRow("one folder too many: its links go to the folder around")
        << kHead + folderWithLink.repeated(int(BookmarkFile::kMostFolders))
        << int(BookmarkFile::kMostFolders) << int(BookmarkFile::kMostFolders) << 1 << 1
        << "in a folder" << true << false;
    QTest::newRow("one link too many: left out, reading stops")
        << kHead + link("kept").repeated(int(BookmarkFile::kMostLinks)) + link("left out") +
               "<DT><H3>f</H3><DL><p>" + link("left out")
        << 1 << int(BookmarkFile::kMostLinks) << int(BookmarkFile::kMostLinks) << 0 << "kept"
        << false << true;
    QTest::newRow("1 MiB of & in a title and an HREF")
        << kHead + "<DT><A HREF=\"http://a.cn/" + QByteArray(1 << 20, '&') + "\">" +
               QByteArray(1 << 20, '&') + "</A>"
        << 1 << 1 << 1 << 0 << QString(BookmarkFile::kLongestNameBytes, u'&') << false << false;
}

void TestBookmarks::limits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, folders);
    QFETCH(int, links);
    QFETCH(int, topLinks);
    QFETCH(int, lastDepth);
    QFETCH(QString, lastTitle);
    QFETCH(bool, flattened);
    QFETCH(bool, cut);

    const std::optional<BookmarkFile> file = BookmarkFile::parse(bytes);
    QVERIFY(file);
    QCOMPARE(int(file->folders.size()), folders);
    int count = 0;
    const BookmarkFile::Folder* last = nullptr;
    for (const BookmarkFile::Folder& folder : file->folders) {
        count += int(folder.links.size());
        if (!folder.links.empty())
            last = &folder;
    }
    QCOMPARE(count, links);
    QCOMPARE(int(file->folders[0].links.size()), topLinks);
    QVERIFY(last != nullptr);
    QCOMPARE(last->depth, lastDepth);
    QCOMPARE(last->links.back().title, lastTitle);
    QCOMPARE(file->path(size_t(last - file->folders.data())).size(), lastDepth);
    QCOMPARE(file->flattened, flattened);
    QCOMPARE(file->cut, cut);
}

// Names an import brings in: never the Favorites category's, and a path of many folders cut.
void TestBookmarks::importedNames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileTitle");
    QTest::addColumn<QString>("shape");

    const QString fav = QStringLiteral("IE收藏夹");
    const QString suffixed = fav + QString::fromUtf8(kImportedSuffix);
    QTest::newRow("a file named as the Favorites category")
        << kHead + link("a") << fav << suffixed + "(a)";
    QTest::newRow("a folder so named")
        << kHead + "<DT><H3> IE收藏夹 </H3><DL><p>" + link("a") << "b" << suffixed + "(a)";
    QTest::newRow("a link so named") << kHead + link("IE收藏夹") << "b"
                                     << "b(" + suffixed + ")";
    QTest::newRow("a folder inside one so named: its path is another name")
        << kHead + "<DT><H3>IE收藏夹</H3><DL><p><DT><H3>x</H3><DL><p>" + link("a") << "b"
        << fav + "/x(a)";
    const QString long255 = QString(QStringLiteral("folder/")).repeated(37).left(255);
    QTest::newRow("a path of many folders cut")
        << nested(100, link("a")).replace("<H3>f</H3>", "<H3>folder</H3>") << "b"
        << long255 + "(a)";
    QTest::newRow("a folder name of 1 MiB cut")
        << kHead + "<DT><H3>" + QByteArray(1 << 20, 'f') + "</H3><DL><p>" + link("a") << "b"
        << QString(255, u'f') + "(a)";
    QTest::newRow("controls and direction marks left out of every name")
        << kHead + "<DT><H3>a&#27;[2Jb&#8238;c</H3><DL><p>" + link("x&#8;y&#127;z&#8294;") << "b"
        << "a[2Jbc(xyz)";
    QTest::newRow("the file's title too")
        << kHead + link("a") << QStringLiteral("\u202Eb\x1b") << "b(a)";
}

void TestBookmarks::importedNames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileTitle);
    QFETCH(QString, shape);
    const std::optional<BookmarkFile> file = BookmarkFile::parse(bytes);
    QVERIFY(file);
    AddressBook book;
    QVERIFY_OK(BookmarkImport(*file, fileTitle).addTo(book));
    QCOMPARE(testsupport::shape(book), toAnsi(shape));
}

// Ten links of 13 bytes each ("a" and "http://a.cn/"), five at the top and five in a folder.
void TestBookmarks::importBoundedInBytes_data()
{
    QTest::addColumn<qsizetype>("largest");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("cut");

    QTest::newRow("room for all") << qsizetype(130) << "t(a,a,a,a,a),f(a,a,a,a,a)" << false;
    QTest::newRow("one byte short: the last left out")
        << qsizetype(129) << "t(a,a,a,a,a),f(a,a,a,a)" << true;
    QTest::newRow("the folder's links left out") << qsizetype(65) << "t(a,a,a,a,a)" << true;
    QTest::newRow("the top's links past the bound left out") << qsizetype(40) << "t(a,a,a)" << true;
}

void TestBookmarks::importBoundedInBytes()
{
    QFETCH(qsizetype, largest);
    QFETCH(QString, shape);
    QFETCH(bool, cut);
    const std::optional<BookmarkFile> file = BookmarkFile::parse(
        kHead + link("a").repeated(5) + "<DT><H3>f</H3><DL><p>" + link("a").repeated(5));
    QVERIFY(file);
    const BookmarkImport import(*file, QStringLiteral("t"), largest);
    QCOMPARE(import.cut(), cut);
    AddressBook book;
    QVERIFY_OK(import.addTo(book));
    QCOMPARE(testsupport::shape(book), toAnsi(shape));
}

QTEST_GUILESS_MAIN(TestBookmarks)
#include "tst_bookmarks.moc"
