// Reading browsers' bookmarks: Firefox's places.sqlite, Chromium's Bookmarks file, the profiles
// of a home folder, the Favorites category made from them and the import's duplicate rule. Every
// fixture is made here; none comes from a browser.
#include "bookmarks/BookmarkImport.h"
#include "browsers/BackgroundFavorites.h"
#include "browsers/BrowserBookmarks.h"
#include "browsers/BrowserFavorites.h"
#include "browsers/BrowserImport.h"
#include "browsers/BrowserProfiles.h"
#include "browsers/ChromiumBookmarks.h"
#include "browsers/FavoritesSource.h"
#include "browsers/FirefoxPlaces.h"
#include "platform/TextCodec.h"
#include "storage/DataFiles.h"
#include "support/BrowserFixtures.h"
#include "support/DataFileNames.h"
#include "support/Files.h"
#include "support/VerifyOk.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

using namespace linkbar;
using namespace linkbar::browsers;
using namespace testsupport;

namespace {

// The links as "folder/path|title|address" lines.
QStringList describe(const BrowserBookmarks& bookmarks)
{
    QStringList lines;
    for (const BrowserBookmarks::Link& link : bookmarks.links) {
        lines << link.path.join(QLatin1Char('/')) + QLatin1Char('|') + link.title +
                     QLatin1Char('|') + QString::fromLatin1(link.address);
    }
    return lines;
}

// The links of a Bookmarks file as Qt's JSON reader reads it, taken as the scanner takes them: the
// roots in their order, strings only, folders deeper than the limit left out, bytes that are no
// UTF-8 replacement characters. Empty when Qt refuses the file.
std::optional<QStringList> readWithQt(const QByteArray& json)
{
    // Decoding to a QString and encoding again turns bytes that are no UTF-8 into U+FFFD before Qt
    // parses them. Without that step Qt would refuse such a file, and the row in
    // chromiumJson_data() with the byte \xff could not be compared.
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QString::fromUtf8(json).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    BrowserBookmarks read;
    // The walk calls itself for nested folders, so it needs a named std::function that it can
    // capture by reference; a lambda held by auto could not refer to itself.
    const std::function<void(const QJsonArray&, const QStringList&)> walk =
        [&](const QJsonArray& children, const QStringList& path) {
            // No kinds are checked here because Qt's conversions do it: toObject() gives an empty
            // object and toString() an empty string for a value of another kind. A child that is a
            // number therefore has no type and is passed over.
            for (const QJsonValue& child : children) {
                const QJsonObject node = child.toObject();
                const QString type = node.value(QLatin1String("type")).toString();
                const QString name = node.value(QLatin1String("name")).toString();
                if (type == QLatin1String("url")) {
                    // The result of add() is dropped on purpose: a link it does not take is simply
                    // missing from the list, and the comparison then expects the scanner to miss
                    // it too.
                    static_cast<void>(
                        read.add(path, name, node.value(QLatin1String("url")).toString()));
                } else if (type == QLatin1String("folder") && path.size() < kDeepestBrowserFolder) {
                    // The path already holds the root's name, so a root counts as one level
                    // against kDeepestBrowserFolder. A folder met at the limit is skipped with its
                    // whole content, not flattened into the folder around it.
                    walk(node.value(QLatin1String("children")).toArray(),
                         path + QStringList{BrowserBookmarks::folderName(name)});
                }
            }
        };
    const QJsonObject roots = document.object().value(QLatin1String("roots")).toObject();
    // The array fixes the order in which the roots are walked, and the lists are compared in
    // order. A root that is absent or no object gives an empty children array and adds nothing.
    const std::pair<QLatin1String, QString> kRoots[] = {
        {QLatin1String("bookmark_bar"), QStringLiteral("书签栏")},
        {QLatin1String("other"), QStringLiteral("其他书签")},
        {QLatin1String("synced"), QStringLiteral("移动设备书签")},
    };
    for (const auto& [key, name] : kRoots) {
        walk(roots.value(key).toObject().value(QLatin1String("children")).toArray(),
             QStringList{name});
    }
    return describe(read);
}

// Whether Qt's JSON reader reads the links the scanner read.
void compareWithQt(const QByteArray& json, const BrowserBookmarks& scanned)
{
    // A failed check returns from this helper only, not from the test that called it. The callers
    // have it as their last statement, so nothing runs on after a failure.
    const std::optional<QStringList> qt = readWithQt(json);
    QVERIFY2(qt.has_value(), "Qt's JSON reader refuses it");
    QCOMPARE(*qt, describe(scanned));
}

// The links expected from fillSamplePlaces(), in reading order: a folder's links stand where the
// folder lies among its siblings, so 开发 and the folder inside it come between Qt 文档 and 新浪 of the
// menu. The link in the innermost folder has no title.
const QStringList kPlacesLinks = {
    QStringLiteral("书签菜单|Qt 文档|https://doc.qt.io/"),
    QStringLiteral("书签菜单/开发|GitHub|https://github.com/"),
    QStringLiteral("书签菜单/开发/深 层||https://example.org/deep"),
    QStringLiteral("书签菜单|新浪|http://www.sina.com.cn/"),
    QStringLiteral("书签工具栏|GitHub|https://github.com/qt"),
    QStringLiteral("移动设备书签|手机|http://m.example.com/"),
};

// The links expected from kSampleChromiumBookmarks. The first part of each path is the name given
// to the root, not a folder of the file. GitHub appears twice with different addresses, which the
// tests of names and duplicates below build on.
const QStringList kChromiumLinks = {
    QStringLiteral("书签栏|Qt 文档|https://doc.qt.io/"),
    QStringLiteral("书签栏/开发|GitHub|https://github.com/"),
    QStringLiteral("书签栏/开发/深||https://example.org/deep"),
    QStringLiteral("书签栏|新浪|http://www.sina.com.cn/"),
    QStringLiteral("其他书签|GitHub|https://github.com/qt"),
    QStringLiteral("移动设备书签|手机|http://m.example.com/"),
};

} // namespace

// QtTest runs the private slots in the order of their declaration, and a slot ending in _data
// fills the rows for the slot it is named after. The class has no fields, so a test passes nothing
// to the next through it. What they do share is the process: SQL connection names and the
// environment, which a test must put back.
class TestBrowsers : public QObject
{
    Q_OBJECT

private slots:
    void firefoxPlaces();
    void firefoxFoldersInALoop();
    void firefoxWhileLocked();
    void firefoxPendingLog();
    void firefoxNotADatabase();
    void chromium();
    void chromiumNotARegularFile_data();
    void chromiumNotARegularFile();
    void chromiumJson_data();
    void chromiumJson();
    void chromiumHostile_data();
    void chromiumHostile();
    void profilesIni();
    void discovery_data();
    void discovery();
    void source_data();
    void source();
    void favoritesCategory_data();
    void favoritesCategory();
    void namesWithTheirFolders_data();
    void namesWithTheirFolders();
    void favoritesBoundedInBytes();
    void firefoxOneAddressHeldOnce();
    void firefoxLogCopy_data();
    void firefoxLogCopy();
    void duplicates();
    void backgroundReading();
    void destroyedWhileReading();
};

void TestBrowsers::firefoxPlaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("places.sqlite"));
    {
        // The inner block destroys the fixture before the reading starts. firefoxWhileLocked() and
        // firefoxPendingLog() keep theirs alive instead, because there the open connection is what
        // is being tested.
        PlacesFixture places(path);
        fillSamplePlaces(places);
    }
    BrowserBookmarks read;
    QVERIFY_OK(FirefoxPlaces::read(path, read));
    QCOMPARE(describe(read), kPlacesLinks);
    // Read in place: nothing is left beside the database.
    QCOMPARE(fileNames(dir.path()), QStringList{QStringLiteral("places.sqlite")});
}

void TestBrowsers::firefoxFoldersInALoop()
{
    // A database made so that the menu lies in a folder of its own: each folder is read once and
    // the reading ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("places.sqlite"));
    {
        // Builds menu > a > b with one link in a and one in b; the UPDATE then makes b the parent
        // of the menu, which closes the ring. A reader that did not remember the folders it had
        // visited would go from b to the menu and round again without end.
        PlacesFixture places(path);
        const qint64 a = places.folder(PlacesFixture::kMenu, QStringLiteral("a"));
        places.link(a, QStringLiteral("x"), QStringLiteral("http://x/"));
        const qint64 b = places.folder(a, QStringLiteral("b"));
        places.link(b, QStringLiteral("y"), QStringLiteral("http://y/"));
        // The change goes through the fixture's own connection, found by its name, since the
        // fixture's calls only add folders and links below an existing parent.
        QSqlQuery query(QSqlDatabase::database(places.connectionName()));
        QVERIFY(query.exec(QStringLiteral("UPDATE moz_bookmarks SET parent = %1 WHERE id = %2")
                               .arg(b)
                               .arg(PlacesFixture::kMenu)));
    }
    BrowserBookmarks read;
    QVERIFY_OK(FirefoxPlaces::read(path, read));
    // Paths still begin at the menu, where the reading starts. Meeting the menu again below b adds
    // neither a longer path nor a second copy of x and y.
    QCOMPARE(describe(read), (QStringList{QStringLiteral("书签菜单/a|x|http://x/"),
                                          QStringLiteral("书签菜单/a/b|y|http://y/")}));
}

void TestBrowsers::firefoxWhileLocked()
{
    // A running Firefox holds its database with an exclusive lock.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("places.sqlite"));
    PlacesFixture places(path);
    fillSamplePlaces(places);
    QSqlDatabase db = QSqlDatabase::database(places.connectionName());
    QSqlQuery query(db);
    // With this mode SQLite keeps its file locks between transactions, but it takes them only at
    // the next access. BEGIN EXCLUSIVE makes it take them at once, and the UPDATE leaves a change
    // uncommitted while the reading goes on.
    QVERIFY(query.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
    QVERIFY(query.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    QVERIFY(query.exec(QStringLiteral("UPDATE moz_bookmarks SET lastModified = 1")));

    // In place, not through a copy.
    BrowserBookmarks read;
    // readInPlace() is called by itself first because read() alone could not show which way it
    // took. The second reading then checks that read() gives the same links under the same lock.
    QVERIFY_OK(FirefoxPlaces::readInPlace(path, read));
    QCOMPARE(describe(read), kPlacesLinks);
    BrowserBookmarks again;
    QVERIFY_OK(FirefoxPlaces::read(path, again));
    QCOMPARE(describe(again), kPlacesLinks);
    // The lock is still Firefox's: its transaction goes on.
    QVERIFY(query.exec(QStringLiteral("COMMIT")));
}

void TestBrowsers::firefoxPendingLog()
{
    // Firefox keeps recent changes in the write-ahead log until it moves them over.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("places.sqlite"));
    PlacesFixture places(path);
    QSqlQuery query(QSqlDatabase::database(places.connectionName()));
    // The log must be switched on before the sample is filled in, so that the rows are written to
    // the -wal file. Turning the automatic checkpoint off keeps SQLite from moving them into the
    // database in the meantime.
    QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
    QVERIFY(query.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
    QVERIFY(query.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
    fillSamplePlaces(places);
    // Guards the test itself: were the log empty, the rows would already be in the database, and
    // the reading would succeed without looking at the log.
    QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);

    BrowserBookmarks read;
    QVERIFY_OK(FirefoxPlaces::read(path, read));
    QCOMPARE(describe(read), kPlacesLinks);
    // The fixture is closed only after the reading. When the last connection to a database closes,
    // SQLite moves the log into the database and deletes it, and nothing pending would be left to
    // read.
    places.close();
}

void TestBrowsers::firefoxNotADatabase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("places.sqlite"));
    // SQLite looks at a file's header when it first reads from it, not when it opens it. Opening
    // this file can therefore succeed, and the refusal has to come from the first query.
    writeFile(path, QByteArray(4096, 'x'));
    BrowserBookmarks read;
    QVERIFY(!FirefoxPlaces::read(path, read).ok());
    QVERIFY(read.links.empty());
    QVERIFY(!FirefoxPlaces::read(dir.filePath(QStringLiteral("missing.sqlite")), read).ok());
    // A database without Firefox's tables.
    const QString other = dir.filePath(QStringLiteral("other.sqlite"));
    {
        // The handle lives in a block of its own because Qt wants no QSqlDatabase object of a
        // connection left when removeDatabase() is called; otherwise it warns that the connection
        // is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("o"));
        db.setDatabaseName(other);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (a)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("o"));
    const Status status = FirefoxPlaces::read(other, read);
    QVERIFY(!status.ok());
    // This file is a valid database, so it is the query for the missing tables that fails. The
    // message has to name the file, or nobody could tell which profile it speaks of.
    QVERIFY2(status.message().contains(QLatin1String("other.sqlite")),
             qPrintable(status.message()));
}

void TestBrowsers::chromium()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bookmarks"));
    writeFile(path, QByteArray(kSampleChromiumBookmarks));
    BrowserBookmarks read;
    QVERIFY_OK(ChromiumBookmarks::read(path, read));
    QCOMPARE(describe(read), kChromiumLinks);
    // Two checks of one reading: the list above is written by hand, and here Qt's parser reads the
    // same bytes on its own. A mistake shared by the scanner and its expectations would show up
    // here.
    compareWithQt(QByteArray(kSampleChromiumBookmarks), read);
}

void TestBrowsers::chromiumNotARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    // A device of zeros would never end, and a pipe no one writes to would keep the reading
    // waiting for ever: neither is read at all.
    QTest::newRow("a link to a device") << "device";
    // The rows carry only a kind, because the file itself has to be made in the temporary folder
    // of the running test.
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("missing") << "missing";
}

void TestBrowsers::chromiumNotARegularFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bookmarks"));
    if (kind == QLatin1String("device")) {
        if (!QFileInfo(QStringLiteral("/dev/zero")).exists())
            QSKIP("no /dev/zero");
        // The path is a symbolic link, so it is the kind of the link's target that has to be
        // judged. A check that looked at the link alone would not tell this case from a link to an
        // ordinary Bookmarks file.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("pipe")) {
#ifdef Q_OS_UNIX
        // Nobody opens the pipe for writing. If the reader opened it in the usual blocking way,
        // this row would hang instead of failing.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#else
        QSKIP("no named pipes here");
#endif
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    }
    BrowserBookmarks read;
    const Status status = ChromiumBookmarks::read(path, read);
    QVERIFY(!status);
    // The same words are expected for the four kinds, a missing file included, so a caller cannot
    // tell "missing" from "a folder" by this message.
    QVERIFY2(status.message().contains(QLatin1String("not a regular file")),
             qPrintable(status.message()));
    QVERIFY(read.links.empty());
}

void TestBrowsers::chromiumJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("links"); // as describe() gives them; none when refused
    QTest::addColumn<bool>("ok");

    // Wraps the children in the smallest complete file with the root "other", which is why the
    // expected paths start with 其他书签. other("") is a valid file without links, so a refusal of it
    // with something appended is due to what was appended.
    auto other = [](const QByteArray& children) {
        return R"({"roots": {"other": {"children": [)" + children + "]}}}";
    };
    QTest::newRow("escapes") << other(R"({"type": "url", "name": "a\"b\\c\/d\u4e2D\ud83d\ude00\t",)"
                                      R"( "url": "https:\/\/x.com\/\u0070"})")
                             << QStringList{QStringLiteral(
                                    "其他书签|a\"b\\c/d中\U0001F600\t|https://x.com/p")}
                             << true;
    QTest::newRow("escaped keys and kinds")
        << other(R"({"t\u0079pe": "\u0075rl", "n\u0061me": "n", "\u0075rl": "http://x/"})")
        << QStringList{QStringLiteral("其他书签|n|http://x/")} << true;
    // JSON leaves the order of keys open. The link is read before its folder's name is known, so
    // the path can be completed only once the name F has come.
    QTest::newRow("a folder's name after its children")
        << other(R"({"children": [{"url": "http://x/", "type": "url", "name": "x"}],)"
                 R"( "date_added": "1", "name": "F", "type": "folder"})")
        << QStringList{QStringLiteral("其他书签/F|x|http://x/")} << true;
    // The skipped object holds arrays, numbers, literals and another object. The scanner has to
    // find its exact end, or it would take the keys after it, type and url among them, for
    // something else.
    QTest::newRow("other values passed over")
        << other("\t{\"meta_info\": {\"a\": [1, -2.5e3, true, false, null, {\"b\": []}]},\r\n"
                 " \"id\": 12, \"type\": \"url\", \"name\": \"x\", \"url\": \"http://x/\"}\r\n")
        << QStringList{QStringLiteral("其他书签|x|http://x/")} << true;
    QTest::newRow("bytes that are no UTF-8 become replacement characters")
        << other("{\"type\": \"url\", \"name\": \"\xff\", \"url\": \"http://x/\"}")
        << QStringList{QStringLiteral("其他书签|\uFFFD|http://x/")} << true;
    QTest::newRow("empty") << QByteArray() << QStringList() << false;
    QTest::newRow("cut short") << other(R"({"type": "url")").chopped(3) << QStringList() << false;
    QTest::newRow("a string without its end")
        << QByteArray(R"({"roots": "abc)") << QStringList() << false;
    // The part before the x is complete, so the scanner may not stop at the last brace; it has to
    // see that nothing but blanks follows.
    QTest::newRow("garbage after the end") << other("") + "x" << QStringList() << false;
    // JSON allows control characters in a string only in their escaped form. Here the C++ compiler
    // has already turned \n into a real line break.
    QTest::newRow("line break in a string")
        << other("{\"type\": \"url\", \"name\": \"a\nb\", \"url\": \"http://x/\"}") << QStringList()
        << false;
    QTest::newRow("unknown escape") << other(R"({"name": "\x"})") << QStringList() << false;
    QTest::newRow("bad \\u escape") << other(R"({"name": "\u12G4"})") << QStringList() << false;
    QTest::newRow("\\u escape cut short") << QByteArray(R"({"a": "\u12)") << QStringList() << false;
    QTest::newRow("key without quotes") << other(R"({type: "url"})") << QStringList() << false;
    QTest::newRow("comma missing")
        << other(R"({"type": "url" "name": "x"})") << QStringList() << false;
    // The word begins with n as null does, so looking at the first letter of a literal is not
    // enough.
    QTest::newRow("not a value") << other(R"({"id": nope})") << QStringList() << false;
    // A reader that calls itself for each bracket without a limit could use up the stack on
    // 100,000 of them. The row asks for an ordinary refusal instead of a crash.
    QTest::newRow("nested beyond any bookmark file")
        << R"({"roots": )" + QByteArray(100000, '[') << QStringList() << false;
}

void TestBrowsers::chromiumJson()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, links);
    QFETCH(bool, ok);
    BrowserBookmarks read;
    const Status status = ChromiumBookmarks::parse(json, read);
    QVERIFY2(status.ok() == ok, qPrintable(status.message()));
    // Refused rows are compared too: they expect an empty list, so nothing may be left in the
    // result when the parse fails.
    QCOMPARE(describe(read), links);
    // What the scanner takes, Qt's JSON reader reads alike.
    if (ok)
        compareWithQt(json, read);
}

void TestBrowsers::chromiumHostile_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("links");

    // Two hundred folders, one inside the other, with a single link in the innermost. The parse
    // succeeds with 0 links, so what lies below the depth limit is dropped quietly and does not
    // make the file an error.
    QByteArray deep = R"({"roots": {"other": {"children": [)";
    for (int i = 0; i < 200; ++i)
        deep += R"({"type": "folder", "name": "f", "children": [)";
    deep += R"({"type": "url", "name": "x", "url": "http://x/"})";
    for (int i = 0; i < 200; ++i)
        deep += "]}";
    deep += "]}}}";
    // Three folders with one nameless link each, then a link whose name is a number and whose
    // address is an array. A link without a name still counts, one without a string for its
    // address does not, hence 3.
    QByteArray wide = R"({"roots": {"other": {"children": [)";
    for (int i = 0; i < 3; ++i)
        wide +=
            R"({"type": "folder", "name": "f", "children": [{"type": "url", "url": "http://x/"}]},)";
    wide += R"({"type": "url", "name": 5, "url": ["http://y/"]}]}}})";

    // The first two rows show where refusal ends and tolerance begins: [1, 2] is valid JSON but is
    // refused because the outermost value has to be an object. Inside that object, missing or odd
    // roots merely give no links.
    QTest::newRow("not JSON") << QByteArray("<html>") << false << 0;
    QTest::newRow("an array") << QByteArray("[1, 2]") << false << 0;
    QTest::newRow("no roots") << QByteArray(R"({"version": 1})") << true << 0;
    QTest::newRow("roots of the wrong kind")
        << QByteArray(R"({"roots": {"bookmark_bar": [], "other": 5}})") << true << 0;
    QTest::newRow("folders nested too deep: the deepest are left out") << deep << true << 0;
    QTest::newRow("values of the wrong kind are no links") << wide << true << 3;
}

void TestBrowsers::chromiumHostile()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(int, links);
    BrowserBookmarks read;
    QCOMPARE(ChromiumBookmarks::parse(json, read).ok(), ok);
    QCOMPARE(int(read.links.size()), links);
    if (ok)
        compareWithQt(json, read);
}

void TestBrowsers::profilesIni()
{
    QTemporaryDir home;
    const QString firefox = home.filePath(QStringLiteral("ff"));
    // Four candidates, two of which must be left out. "outside" is a complete profile, so only its
    // place can be the reason for dropping it, while c.empty lies in the right place and lacks
    // only its places.sqlite.
    makeFirefoxProfile(firefox + QStringLiteral("/Profiles/a.first"));
    makeFirefoxProfile(firefox + QStringLiteral("/Profiles/b.second"));
    makeFirefoxProfile(home.filePath(QStringLiteral("outside")));
    QVERIFY(QDir().mkpath(firefox + QStringLiteral("/Profiles/c.empty")));
    writeFile(firefox + QStringLiteral("/profiles.ini"),
              testsupport::profilesIni({QStringLiteral("first=Profiles/a.first"),
                                        QStringLiteral("默认=Profiles/b.second"),
                                        QStringLiteral("empty=Profiles/c.empty"),
                                        QStringLiteral("escape=../outside")},
                                       QStringLiteral("默认")));
    const std::vector<BrowserProfile> found =
        BrowserProfiles::firefoxProfiles(firefox, QStringLiteral("Firefox"));
    QStringList names;
    for (const BrowserProfile& profile : found)
        names << profile.name;
    // The default first; a folder without places.sqlite and one outside are not listed.
    QCOMPARE(names, (QStringList{QStringLiteral("默认"), QStringLiteral("first")}));
    // The folder is expected in its cleaned form. The later checks compare and store profiles by
    // folder, so one profile may not appear under two spellings.
    QCOMPARE(found[0].folder, QDir::cleanPath(firefox + QStringLiteral("/Profiles/b.second")));

    // The install section names the profile Firefox opens.
    QByteArray ini = readFile(firefox + QStringLiteral("/profiles.ini"));
    // The earlier default mark stays in the file. The install section therefore has to win over
    // it, and a.first moves to the front although 默认 is still marked.
    ini += "[Install4F96D1932A9F858E]\nDefault=Profiles/a.first\nLocked=1\n";
    writeFile(firefox + QStringLiteral("/profiles.ini"), ini);
    QCOMPARE(BrowserProfiles::firefoxProfiles(firefox, QStringLiteral("Firefox")).front().name,
             QStringLiteral("first"));
}

void TestBrowsers::discovery_data()
{
    QTest::addColumn<QStringList>("made");   // profile folders made under the home folder
    QTest::addColumn<QStringList>("listed"); // "browser|browser name|profile name|folder"

    const QString ff = QStringLiteral(".mozilla/firefox/");
    const QString flatpakFf = QStringLiteral(".var/app/org.mozilla.firefox/.mozilla/firefox/");
    const QString snapFf = QStringLiteral("snap/firefox/common/.mozilla/firefox/");
    QTest::newRow("nothing") << QStringList{} << QStringList{};
    QTest::newRow("native Firefox") << QStringList{ff + QStringLiteral("x.default")}
                                    << QStringList{QStringLiteral("firefox|Firefox|x.default|") +
                                                   ff + QStringLiteral("x.default")};
    QTest::newRow("Flatpak Firefox") << QStringList{flatpakFf + QStringLiteral("y")}
                                     << QStringList{QStringLiteral("firefox|Firefox (Flatpak)|y|") +
                                                    flatpakFf + QStringLiteral("y")};
    QTest::newRow("Snap Firefox") << QStringList{snapFf + QStringLiteral("z")}
                                  << QStringList{QStringLiteral("firefox|Firefox (Snap)|z|") +
                                                 snapFf + QStringLiteral("z")};
    // The profiles are made in the wrong order on purpose. Sorted as text, "Profile 10" would come
    // before "Profile 2"; by number it comes after. System Profile gets a folder without bookmarks
    // and is not listed.
    QTest::newRow("Chromium family, profiles by number")
        << QStringList{QStringLiteral(".config/chromium/Profile 10"),
                       QStringLiteral(".config/chromium/Profile 2"),
                       QStringLiteral(".config/chromium/Default"),
                       QStringLiteral(".config/chromium/System Profile"),
                       QStringLiteral(".var/app/com.google.Chrome/config/google-chrome/Default"),
                       QStringLiteral(".config/BraveSoftware/Brave-Browser/Default"),
                       QStringLiteral(".config/microsoft-edge/Profile 1"),
                       QStringLiteral(".config/vivaldi/Default")}
        << QStringList{
               QStringLiteral("chromium|Chromium|Default|.config/chromium/Default"),
               QStringLiteral("chromium|Chromium|Profile 2|.config/chromium/Profile 2"),
               QStringLiteral("chromium|Chromium|Profile 10|.config/chromium/Profile 10"),
               QStringLiteral(
                   "chrome|Google Chrome "
                   "(Flatpak)|Default|.var/app/com.google.Chrome/config/google-chrome/Default"),
               QStringLiteral("brave|Brave|Default|.config/BraveSoftware/Brave-Browser/Default"),
               QStringLiteral("edge|Microsoft Edge|Profile 1|.config/microsoft-edge/Profile 1"),
               QStringLiteral("vivaldi|Vivaldi|Default|.config/vivaldi/Default")};
    // The Chromium folder is named first and Snap before the native Firefox, so the expected order
    // can come only from the search, not from the order in which the folders were made.
    QTest::newRow("Firefox before the others")
        << QStringList{QStringLiteral(".config/chromium/Default"), snapFf + QStringLiteral("z"),
                       ff + QStringLiteral("x")}
        << QStringList{QStringLiteral("firefox|Firefox|x|") + ff + QStringLiteral("x"),
                       QStringLiteral("firefox|Firefox (Snap)|z|") + snapFf + QStringLiteral("z"),
                       QStringLiteral("chromium|Chromium|Default|.config/chromium/Default")};
}

void TestBrowsers::discovery()
{
    QFETCH(QStringList, made);
    QFETCH(QStringList, listed);
    QTemporaryDir home;
    const QDir root(home.path());
    for (const QString& folder : std::as_const(made)) {
        // The path alone decides what is made: only the Firefox rows contain "firefox/", and the
        // remaining folders are taken for Chromium's. A new row has to keep to that.
        if (folder.contains(QLatin1String("firefox/"))) {
            makeFirefoxProfile(root.filePath(folder));
            // Splits the path at its last slash: ".mozilla/firefox/x.default" gives the base
            // ".mozilla/firefox", where profiles.ini is written with the entry
            // "x.default=x.default". Each call writes the file anew, so a row can hold only one
            // Firefox profile for each base folder.
            const QString base = folder.section(QLatin1Char('/'), 0, -2);
            writeFile(
                root.filePath(base + QStringLiteral("/profiles.ini")),
                testsupport::profilesIni({folder.section(QLatin1Char('/'), -1) + QLatin1Char('=') +
                                          folder.section(QLatin1Char('/'), -1)},
                                         QString()));
        } else if (!folder.endsWith(QLatin1String("System Profile"))) {
            makeChromiumProfile(root.filePath(folder));
        } else {
            // Only the bare folder is made, without a Bookmarks file, so that the search has
            // something to pass over.
            QVERIFY(root.mkpath(folder));
        }
    }
    QStringList found;
    for (const BrowserProfile& profile : BrowserProfiles::find(home.path())) {
        found << QStringList{profile.browser, profile.browserName, profile.name,
                             root.relativeFilePath(profile.folder)}
                     .join(QLatin1Char('|'));
    }
    // Compares the order as well as the members, since the rows about numbering and about Firefox
    // coming first depend on it.
    QCOMPARE(found, listed);
}

void TestBrowsers::source_data()
{
    QTest::addColumn<QByteArray>("ini"); // "-" for no settings file
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("profile"); // the folder it names under the home, "" for none

    // "-" stands for no file at all, which is not the same as a file without the key; both have to
    // read as "folder".
    QTest::newRow("no settings file") << QByteArray("-") << QStringLiteral("folder") << QString();
    QTest::newRow("no key") << QByteArray("[Other]\nA=1\n") << QStringLiteral("folder")
                            << QString();
    QTest::newRow("folder") << QByteArray("[Favorites]\nSource=folder\n")
                            << QStringLiteral("folder") << QString();
    QTest::newRow("firefox: its first profile")
        << QByteArray("[Favorites]\nSource=firefox\n") << QStringLiteral("firefox")
        << QStringLiteral(".mozilla/firefox/p");
    QTest::newRow("chromium") << QByteArray("[Favorites]\nSource=chromium\n")
                              << QStringLiteral("chromium")
                              << QStringLiteral(".config/chromium/Default");
    // The value is read back as it stands although nothing on the machine answers to it. Reading
    // the setting and finding the profile are separate steps, and only the second comes back
    // empty.
    QTest::newRow("a browser not there")
        << QByteArray("[Favorites]\nSource=vivaldi\n") << QStringLiteral("vivaldi") << QString();
    // @HOME@ marks the place of the temporary home folder, whose path is known only when the test
    // runs. source() replaces it in the settings and in the expected value alike.
    QTest::newRow("a profile folder")
        << QByteArray("[Favorites]\nSource=@HOME@/.config/chromium/Default\n")
        << QStringLiteral("@HOME@/.config/chromium/Default")
        << QStringLiteral(".config/chromium/Default");
    // This folder does exist, because the Chromium profile is made below it. It has no bookmarks
    // of its own, so a path that exists is not enough to name a profile.
    QTest::newRow("a folder without bookmarks")
        << QByteArray("[Favorites]\nSource=@HOME@/.config\n") << QStringLiteral("@HOME@/.config")
        << QString();
}

void TestBrowsers::source()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, source);
    QFETCH(QString, profile);
    QTemporaryDir home;
    QTemporaryDir data;
    makeFirefoxProfile(home.filePath(QStringLiteral(".mozilla/firefox/p")));
    writeFile(home.filePath(QStringLiteral(".mozilla/firefox/profiles.ini")),
              testsupport::profilesIni({QStringLiteral("p=p")}, QString()));
    makeChromiumProfile(home.filePath(QStringLiteral(".config/chromium/Default")));
    if (ini != "-")
        writeFile(data.filePath(QStringLiteral("linkbar.ini")),
                  ini.replace("@HOME@", home.path().toUtf8()));
    source.replace(QStringLiteral("@HOME@"), home.path());

    QCOMPARE(FavoritesSource::read(data.path()), source);
    const std::vector<BrowserProfile> profiles = BrowserProfiles::find(home.path());
    const std::optional<BrowserProfile> named = FavoritesSource::resolve(source, profiles);
    // No profile and the empty string of the table compare equal here, so the rows without a
    // profile are checked by the same line.
    QCOMPARE(named ? QDir(home.path()).relativeFilePath(named->folder) : QString(), profile);
    if (named) {
        // The value the menu writes for it reads back as the same profile.
        const QString value = FavoritesSource::valueFor(*named, profiles);
        // write() puts its value over the one from the row, and reading it again must lead to the
        // same folder. The value itself is not compared with the row's, as the same profile can be
        // named by its browser or by its folder.
        QVERIFY_OK(FavoritesSource::write(data.path(), value));
        QCOMPARE(FavoritesSource::read(data.path()), value);
        QCOMPARE(FavoritesSource::resolve(value, profiles)->folder, named->folder);
    }
}

void TestBrowsers::favoritesCategory_data()
{
    // Both expected files are written out with their line ends. In the tree file an entry is
    // indented by a tab; the address file has one line for each line of the tree and repeats the
    // name on a category's line. The link without a title is named by its address without the
    // scheme, example.org/deep.
    QTest::addColumn<bool>("firefox");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("addresses");

    // The browser's order; the two links named GitHub carry their folders.
    QTest::newRow("Firefox")
        << true
        << QStringLiteral(
               "IE收藏夹\r\n\tQt 文档\r\n\t书签菜单/开发/GitHub\r\n\texample.org/deep\r\n"
               "\t新浪\r\n\t书签工具栏/GitHub\r\n\t手机\r\n我的\r\n\t旧\r\n")
        << QStringLiteral(
               "IE收藏夹\r\nhttps://doc.qt.io/\r\nhttps://github.com/\r\n"
               "https://example.org/deep\r\nhttp://www.sina.com.cn/\r\n"
               "https://github.com/qt\r\nhttp://m.example.com/\r\n我的\r\nhttp://old/\r\n");
    QTest::newRow("Chromium")
        << false
        << QStringLiteral("IE收藏夹\r\n\tQt 文档\r\n\t书签栏/开发/GitHub\r\n\texample.org/deep\r\n"
                          "\t新浪\r\n\t其他书签/GitHub\r\n\t手机\r\n我的\r\n\t旧\r\n")
        << QStringLiteral(
               "IE收藏夹\r\nhttps://doc.qt.io/\r\nhttps://github.com/\r\n"
               "https://example.org/deep\r\nhttp://www.sina.com.cn/\r\n"
               "https://github.com/qt\r\nhttp://m.example.com/\r\n我的\r\nhttp://old/\r\n");
}

void TestBrowsers::favoritesCategory()
{
    QFETCH(bool, firefox);
    QFETCH(QString, tree);
    QFETCH(QString, addresses);
    QTemporaryDir dir;
    // The book starts with the Favorites category in second place and an old entry in it.
    // Afterwards it has to stand first, with 旧的收藏 gone, while 我的 and its entry are unchanged.
    writeDataFiles(
        dir.path(), platform::toAnsi(QStringLiteral("我的\r\n\t旧\r\nIE收藏夹\r\n\t旧的收藏\r\n")),
        platform::toAnsi(QStringLiteral("我的\r\nhttp://old/\r\nIE收藏夹\r\nC:\\old.url\r\n")));
    AddressBook book;
    QVERIFY_OK(storage::LoadAddressBook(book, dir.path()));

    const QString profile = dir.filePath(QStringLiteral("profile"));
    if (firefox)
        makeFirefoxProfile(profile);
    else
        makeChromiumProfile(profile);
    const std::optional<BrowserProfile> found = BrowserProfiles::atPath(profile);
    QVERIFY(found);
    BrowserBookmarks bookmarks;
    QVERIFY_OK(BrowserBookmarks::read(*found, bookmarks));
    // Twice, as the show step and F5 do: the same result.
    for (int round = 0; round < 2; ++round) {
        RebuildFavoritesFromBrowser(book, bookmarks);
        QVERIFY_OK(storage::SaveAddressBook(book, dir.path()));
        QCOMPARE(readFile(dir.filePath(kTreeFile)), platform::toAnsi(tree));
        QCOMPARE(readFile(dir.filePath(kAddressFile)), platform::toAnsi(addresses));
    }
    // No more than the limit, the browser's first.
    RebuildFavoritesFromBrowser(book, bookmarks, 2);
    QCOMPARE(book.category(0)->childCount(), 2);
    QCOMPARE(book.lines()[1], QByteArray("https://doc.qt.io/"));
}

namespace {

// `depth` folders on the bar, each inside the one before and each named `folder`; in the
// deepest, `links` links all named "x".
QByteArray chromiumNested(int depth, const QString& folder, int links)
{
    // The name as a JSON string, quotes and escapes included.
    const QByteArray name =
        QJsonDocument(QJsonArray{folder}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
    QByteArray json = R"({"roots": {"bookmark_bar": {"type": "folder", "children": [)";
    // Each round opens an object and its children array and leaves both open; the repeated "]}"
    // after the links closes them again, so the two counts must agree.
    for (int i = 0; i < depth; ++i)
        json += R"({"type": "folder", "name": )" + name + R"(, "children": [)";
    for (int i = 0; i < links; ++i) {
        json += (i > 0 ? "," : "") +
                QByteArray(R"({"type": "url", "name": "x", "url": "http://x/)") +
                QByteArray::number(i) + "\"}";
    }
    json += QByteArray("]}").repeated(depth) + "]}}}";
    return json;
}

// The same as a places.sqlite, in the menu.
void firefoxNested(const QString& path, int depth, const QString& folder, int links)
{
    PlacesFixture places(path);
    // One transaction spans the inserts. Left to itself, SQLite would commit each insert
    // separately, which is slow with many rows.
    places.begin();
    qint64 parent = PlacesFixture::kMenu;
    for (int i = 0; i < depth; ++i)
        parent = places.folder(parent, folder);
    for (int i = 0; i < links; ++i)
        places.link(parent, QStringLiteral("x"), QStringLiteral("http://x/%1").arg(i));
    places.commit();
}

} // namespace

// Links that share a name are told apart by the last two folders they lie in, each cut as a
// name is: however long the folders' names, the names stay short.
void TestBrowsers::namesWithTheirFolders_data()
{
    QTest::addColumn<bool>("firefox");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name"); // what each link is named

    // Folder names are cut to 80 characters in the names expected here, which bounds the longest
    // at 80 + 1 + 80 + 2 = 163 characters.
    const QString f80(80, u'f');
    // One folder on the bar gives the path 书签栏/fff…, so the last two folders are the bar and this
    // one. The bar's name is short and stays whole; the other shrinks from 30,000 characters to
    // 80.
    QTest::newRow("a folder of 30,000 characters")
        << false << 1 << QString(30000, u'f') << "书签栏/" + f80 + "/x";
    QTest::newRow("a folder of 1 MiB")
        << false << 1 << QString(1 << 20, u'f') << "书签栏/" + f80 + "/x";
    // Of the 63 folders only the innermost two go into the name. The menu, at the top of the path,
    // does not appear in it.
    QTest::newRow("63 folders of 1,000 characters")
        << true << 63 << QString(1000, u'f') << f80 + "/" + f80 + "/x";
    QTest::newRow("control characters and direction marks left out")
        << true << 2 << QStringLiteral("a\x1b[2J\u202Eb") << "a[2Jb/a[2Jb/x";
    QTest::newRow("blanks made single")
        << false << 1 << QStringLiteral("  a \t b ") << "书签栏/a b/x";
}

void TestBrowsers::namesWithTheirFolders()
{
    QFETCH(bool, firefox);
    QFETCH(int, depth);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    // More than one link is needed for the names to clash at all; a single link named x would keep
    // its plain name.
    constexpr int kLinks = 50;
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("profile"));
    QVERIFY(QDir().mkpath(profile));
    if (firefox) {
        firefoxNested(profile + QStringLiteral("/places.sqlite"), depth, folder, kLinks);
    } else {
        writeFile(profile + QStringLiteral("/Bookmarks"), chromiumNested(depth, folder, kLinks));
    }
    const BackgroundFavorites::Result result = BackgroundFavorites::read(profile, dir.path());
    QVERIFY2(result.warning.isEmpty(), qPrintable(result.warning));
    QCOMPARE(int(result.entries.size()), kLinks);
    // The links lie in one folder, so adding the folders gives them the same name again, and the
    // names are not made unique beyond that.
    for (const auto& [entry, address] : result.entries)
        QCOMPARE(platform::fromAnsi(entry), name);

    // Saved, the category takes a line of its name and one of each link's in each file.
    AddressBook book;
    RebuildFavoritesWithEntries(book, result.entries);
    QVERIFY_OK(storage::SaveAddressBook(book, dir.path()));
    // The category's line takes 10 bytes: IE收藏夹 is 2 + 3 × 2 = 8 in GBK, plus the line end. A link
    // takes a tab, its name and a line end. For 书签栏, 80 letters f and x that is 1 + 89 + 2 = 92
    // bytes, so the file has 10 + 50 × 92 = 4610.
    QCOMPARE(readFile(dir.filePath(kTreeFile)).size(),
             qsizetype(10 + kLinks * (1 + platform::toAnsi(name).size() + 2)));
}

// However small each entry, the category takes no more bytes than its bound.
void TestBrowsers::favoritesBoundedInBytes()
{
    BrowserBookmarks bookmarks;
    QVERIFY_OK(ChromiumBookmarks::parse(QByteArray(kSampleChromiumBookmarks), bookmarks));
    const auto all = favoritesEntries(bookmarks);
    QCOMPARE(all.size(), size_t(6));
    // An entry is charged with the bytes of its name and of its address. By the names in
    // favoritesCategory_data() the first three take 7 + 18, 18 + 19 and 16 + 24, together 102
    // bytes.
    qsizetype threeTake = 0;
    for (size_t i = 0; i < 3; ++i)
        threeTake += all[i].first.size() + all[i].second.size();
    // The bound is inclusive: exactly the bytes of three entries let three in, and one byte less
    // leaves out the whole third entry instead of cutting it. The count limit of 100 lies far
    // above the six entries and plays no part.
    QCOMPARE(favoritesEntries(bookmarks, 100, threeTake).size(), size_t(3));
    QCOMPARE(favoritesEntries(bookmarks, 100, threeTake - 1).size(), size_t(2));
    QVERIFY(favoritesEntries(bookmarks, 100, 0).empty());
}

// Bookmarks that lead to one place hold its address once, however many they are.
void TestBrowsers::firefoxOneAddressHeldOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("places.sqlite"));
    const QString url = QStringLiteral("https://example.com/") + QString(4000, u'p');
    {
        PlacesFixture places(path);
        places.link(PlacesFixture::kMenu, QStringLiteral("first"), url);
        QSqlQuery query(QSqlDatabase::database(places.connectionName()));
        // Adds 999 bookmarks that point at the place of the first one. The statement relies on the
        // fixture's numbering: place 1 is the one just made and folder 2 is the menu. The ids run
        // from 101 to 1099, clear of the rows already there, and with the first link the menu
        // holds 1000.
        QVERIFY(query.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
            "INSERT INTO moz_bookmarks (id, type, fk, parent, position, title, guid) "
            "SELECT 100 + i, 1, 1, 2, i, 'n' || i, 'g' || i FROM n")));
    }
    BrowserBookmarks read;
    QVERIFY_OK(FirefoxPlaces::read(path, read));
    QCOMPARE(int(read.links.size()), 1000);
    const BrowserBookmarks::Link& first = read.links.front();
    QCOMPARE(first.url, url);
    for (const BrowserBookmarks::Link& link : read.links) {
        // Compares the pointers, not the text: equal text could still be a thousand copies. The
        // address has 4020 characters, so copies in UTF-16 would take about 8 MB. constData() does
        // not detach the string, so the check itself makes no copy.
        QVERIFY(link.url.constData() == first.url.constData());
        QVERIFY(link.address.constData() == first.address.constData());
    }
    // The sharing has to last into the entries made for the category, or the saving would be lost
    // one step later.
    for (const auto& [name, address] : favoritesEntries(read))
        QVERIFY(address.constData() == first.address.constData());
}

// A pending write-ahead log is read through a copy made in a temporary folder of the program's
// own, which is gone after the reading; a log so large that the copy would pass its bound is not
// copied at all.
void TestBrowsers::firefoxLogCopy_data()
{
    QTest::addColumn<qint64>("logSize"); // beyond what the database holds; 0: the log as it is
    QTest::addColumn<bool>("ok");

    QTest::newRow("a log") << qint64(0) << true;
    // A log that fills the bound alone is already too much, because the database has to be copied
    // along with it.
    QTest::newRow("a log as large as the copy's bound") << FirefoxPlaces::kLargestCopy << false;
    // The cast comes before the shift because 3 << 30 is 3,221,225,472, more than an int can hold.
    QTest::newRow("a sparse log of 3 GiB") << (qint64(3) << 30) << false;
}

void TestBrowsers::firefoxLogCopy()
{
    QFETCH(qint64, logSize);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    QTemporaryDir temporary;
    const QString path = dir.filePath(QStringLiteral("places.sqlite"));
    const QString log = path + QStringLiteral("-wal");
    // Firefox keeps recent changes in the log while it runs; here a log of `logSize` stands
    // beside a database that holds them all.
    auto places = std::make_unique<PlacesFixture>(path);
    // The first row needs a real log, so it is switched on before the sample is filled in, and the
    // fixture stays open through the reading so that SQLite does not fold the log away.
    if (logSize == 0) {
        QSqlQuery query(QSqlDatabase::database(places->connectionName()));
        QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
        QVERIFY(query.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
        QVERIFY(query.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
    }
    fillSamplePlaces(*places);
    if (logSize > 0) {
        // The fixture goes first, so that no connection has the database open when a file is put
        // in the log's place. resize() then gives it the wanted length without writing the
        // content.
        places.reset();
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(logSize));
    }
    QVERIFY(QFileInfo(log).size() > 0);

    // A null array means the variable was not set, while an empty one means it was set to nothing.
    // The restoring below needs the difference to put back exactly what was there.
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    // Qt takes its temporary folder from TMPDIR on Unix, so a copy made by the reading lands in a
    // folder that this test can look into.
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    BrowserBookmarks read;
    const Status status = FirefoxPlaces::read(path, read);
    // The variable belongs to the whole process, so it is put back before the first check: a
    // failing QVERIFY2 returns at once and would leave later tests with a folder that has been
    // deleted.
    if (oldTemporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemporary);
    QVERIFY2(status.ok() == ok, qPrintable(status.message()));
    if (ok)
        QCOMPARE(describe(read), kPlacesLinks);
    else
        QVERIFY2(status.message().endsWith(QLatin1String("too large")),
                 qPrintable(status.message()));
    // Checked for refused logs as well: a reading that gives up may not leave a half-made copy
    // behind.
    QCOMPARE(fileNames(temporary.path()), QStringList());
}

void TestBrowsers::duplicates()
{
    AddressBook book;
    // The book holds two addresses of the sample, but only the one in 我的 counts as a duplicate.
    // The sina address lies in the Favorites category, which is rebuilt from its source, and so it
    // is still imported.
    Node* mine = book.AddCategory(platform::toAnsi(QStringLiteral("我的"))).node;
    QVERIFY_OK(book.AddEntry(mine, "GitHub", "https://github.com/"));
    Node* favorites = book.AddFirstCategory(favorites::favoritesCategoryName()).node;
    QVERIFY_OK(book.AddEntry(favorites, "sina", "http://www.sina.com.cn/"));

    BrowserBookmarks bookmarks;
    QVERIFY_OK(ChromiumBookmarks::parse(QByteArray(kSampleChromiumBookmarks), bookmarks));
    // The same address twice in the browser: the second is a duplicate too.
    QVERIFY(bookmarks.add({QStringLiteral("书签栏")}, QStringLiteral("again"),
                          QStringLiteral("https://doc.qt.io/")));
    bookmarks::BookmarkFile file = bookmarks.toBookmarkFile();
    // Changes the file in place and has to run before BookmarkImport is made from it. Of the 7
    // links, github.com and the second doc.qt.io go, which leaves the 5 entries checked below.
    const int skipped = BrowserImport::dropDuplicates(file, book);
    QCOMPARE(skipped, 2);
    const bookmarks::BookmarkImport import(file, QStringLiteral("Chromium"));
    QCOMPARE(import.entryCount(), 5);
    QStringList names;
    for (const bookmarks::BookmarkImport::Category& category : import.categories())
        names << platform::fromAnsi(category.name);
    // 书签栏/开发 is missing because its only link was a duplicate, and a folder without links of its
    // own makes no category. The folder inside it still has a link and keeps its full path.
    QCOMPARE(names, (QStringList{QStringLiteral("书签栏"), QStringLiteral("书签栏/开发/深"),
                                 QStringLiteral("其他书签"), QStringLiteral("移动设备书签")}));
    QCOMPARE(BrowserImport::summary(5, 2), QStringLiteral("导入 5 个, 跳过 2 个重复"));
}

namespace {

QStringList entryNames(const BackgroundFavorites::Result& result)
{
    QStringList names;
    for (const auto& [name, address] : result.entries)
        names << platform::fromAnsi(name) + QLatin1Char('|') + QString::fromLatin1(address);
    return names;
}

} // namespace

void TestBrowsers::backgroundReading()
{
    QTemporaryDir home;
    const QString firefox = home.filePath(QStringLiteral("firefox"));
    const QString chromium = home.filePath(QStringLiteral("Default"));
    makeFirefoxProfile(firefox);
    makeChromiumProfile(chromium);
    // The expected entries come from the direct call, which returns its result here. The checks
    // below are then only about what the reader delivers and when.
    const QStringList chromiumEntries =
        entryNames(BackgroundFavorites::read(chromium, home.path()));
    const QStringList firefoxEntries = entryNames(BackgroundFavorites::read(firefox, home.path()));
    QCOMPARE(chromiumEntries.size(), 6);
    // Were the two lists equal, the test could not tell which of two readings had been delivered.
    QVERIFY(chromiumEntries != firefoxEntries);

    // Declared before the reader, so it is destroyed after it and the reference in the callback
    // stays valid for as long as the reader lives.
    std::vector<BackgroundFavorites::Result> delivered;
    BackgroundFavorites reader([&delivered](BackgroundFavorites::Result result) {
        delivered.push_back(std::move(result));
    });

    // A reading superseded by a later one is dropped, also when it ended before the later began.
    reader.start(firefox, home.path());
    QVERIFY(reader.reading());
    // Sleeps without running the event loop. The first reading has time to end, but its result
    // cannot be handed over yet, which is the case of a finished reading that is superseded.
    // QTest::qWait() would let it through.
    QThread::msleep(300);
    reader.start(chromium, home.path());
    QTRY_COMPARE(delivered.size(), size_t(1));
    QVERIFY(!reader.reading());
    // Runs the event loop a little longer, so that a late result of the first reading would be
    // counted by the next line.
    QTest::qWait(200);
    QCOMPARE(delivered.size(), size_t(1));
    QCOMPARE(entryNames(delivered[0]), chromiumEntries);
    QVERIFY(delivered[0].warning.isEmpty());

    // A cancelled reading never arrives.
    reader.start(firefox, home.path());
    reader.cancel();
    // reading() turns false with cancel() itself, not only when the work in the background has
    // stopped.
    QVERIFY(!reader.reading());
    QTest::qWait(300);
    QCOMPARE(delivered.size(), size_t(1));

    // finish() waits and delivers at once, and only once.
    reader.start(firefox, home.path());
    reader.finish();
    // No event loop runs between finish() and this line, so the result must have been handed over
    // inside the call.
    QCOMPARE(delivered.size(), size_t(2));
    QCOMPARE(entryNames(delivered[1]), firefoxEntries);
    QTest::qWait(200);
    QCOMPARE(delivered.size(), size_t(2));

    // A source that is not there: no entries, and the reason.
    reader.start(home.filePath(QStringLiteral("nothing")), home.path());
    reader.finish();
    QCOMPARE(delivered.size(), size_t(3));
    QVERIFY(delivered[2].entries.empty());
    QVERIFY(!delivered[2].warning.isEmpty());
}

void TestBrowsers::destroyedWhileReading()
{
    // A large Bookmarks file keeps the reading busy while its reader goes away: the reader
    // stops it and waits for it, and nothing is delivered to a receiver that is gone.
    QTemporaryDir home;
    const QString chromium = home.filePath(QStringLiteral("Default"));
    QByteArray json = "{\"roots\":{\"bookmark_bar\":{\"type\":\"folder\",\"children\":[";
    // The length matters only for time: the reading has to be still under way when the reader is
    // destroyed a moment after start().
    for (int i = 0; i < 100000; ++i) {
        if (i > 0)
            json += ',';
        json += "{\"type\":\"url\",\"name\":\"n" + QByteArray::number(i) +
                "\",\"url\":\"https://example.com/" + QByteArray::number(i) + "\"}";
    }
    json += "]}}}";
    QVERIFY(QDir().mkpath(chromium));
    writeFile(chromium + QStringLiteral("/Bookmarks"), json);
    // Lives outside the block, so the counter outlasts the reader and can still be read after it
    // is gone.
    int delivered = 0;
    {
        auto reader = std::make_unique<BackgroundFavorites>(
            [&delivered](const BackgroundFavorites::Result&) { ++delivered; });
        reader->start(chromium, home.path());
        // Destroys the reader while its work is most likely still running. The wait that follows
        // runs the event loop, so a delivery queued before the destruction would have its chance
        // to arrive and be counted.
        reader.reset();
    }
    QTest::qWait(200);
    QCOMPARE(delivered, 0);
}

// Makes a QCoreApplication, which gives the background tests their event loop and needs no
// display.
QTEST_GUILESS_MAIN(TestBrowsers)
#include "tst_browsers.moc"
