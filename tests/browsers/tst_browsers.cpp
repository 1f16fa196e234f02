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

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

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

const QStringList kPlacesLinks = {
    QStringLiteral("书签菜单|Qt 文档|https://doc.qt.io/"),
    QStringLiteral("书签菜单/开发|GitHub|https://github.com/"),
    QStringLiteral("书签菜单/开发/深 层||https://example.org/deep"),
    QStringLiteral("书签菜单|新浪|http://www.sina.com.cn/"),
    QStringLiteral("书签工具栏|GitHub|https://github.com/qt"),
    QStringLiteral("移动设备书签|手机|http://m.example.com/"),
};

const QStringList kChromiumLinks = {
    QStringLiteral("书签栏|Qt 文档|https://doc.qt.io/"),
    QStringLiteral("书签栏/开发|GitHub|https://github.com/"),
    QStringLiteral("书签栏/开发/深||https://example.org/deep"),
    QStringLiteral("书签栏|新浪|http://www.sina.com.cn/"),
    QStringLiteral("其他书签|GitHub|https://github.com/qt"),
    QStringLiteral("移动设备书签|手机|http://m.example.com/"),
};

} // namespace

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
    void chromiumEndlessFile();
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
    void duplicates();
    void backgroundReading();
    void destroyedWhileReading();
};

void TestBrowsers::firefoxPlaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("places.sqlite"));
    {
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
        PlacesFixture places(path);
        const qint64 a = places.folder(PlacesFixture::kMenu, QStringLiteral("a"));
        places.link(a, QStringLiteral("x"), QStringLiteral("http://x/"));
        const qint64 b = places.folder(a, QStringLiteral("b"));
        places.link(b, QStringLiteral("y"), QStringLiteral("http://y/"));
        QSqlQuery query(QSqlDatabase::database(places.connectionName()));
        QVERIFY(query.exec(QStringLiteral("UPDATE moz_bookmarks SET parent = %1 WHERE id = %2")
                               .arg(b)
                               .arg(PlacesFixture::kMenu)));
    }
    BrowserBookmarks read;
    QVERIFY_OK(FirefoxPlaces::read(path, read));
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
    QVERIFY(query.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
    QVERIFY(query.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    QVERIFY(query.exec(QStringLiteral("UPDATE moz_bookmarks SET lastModified = 1")));

    // In place, not through a copy.
    BrowserBookmarks read;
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
    QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
    QVERIFY(query.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
    QVERIFY(query.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
    fillSamplePlaces(places);
    QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);

    BrowserBookmarks read;
    QVERIFY_OK(FirefoxPlaces::read(path, read));
    QCOMPARE(describe(read), kPlacesLinks);
    places.close();
}

void TestBrowsers::firefoxNotADatabase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("places.sqlite"));
    writeFile(path, QByteArray(4096, 'x'));
    BrowserBookmarks read;
    QVERIFY(!FirefoxPlaces::read(path, read).ok());
    QVERIFY(read.links.empty());
    QVERIFY(!FirefoxPlaces::read(dir.filePath(QStringLiteral("missing.sqlite")), read).ok());
    // A database without Firefox's tables.
    const QString other = dir.filePath(QStringLiteral("other.sqlite"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("o"));
        db.setDatabaseName(other);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (a)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("o"));
    const Status status = FirefoxPlaces::read(other, read);
    QVERIFY(!status.ok());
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
}

void TestBrowsers::chromiumEndlessFile()
{
    // A Bookmarks file that never ends (here a link to a device of zeros) is read only to the
    // size limit, and refused.
    if (!QFileInfo(QStringLiteral("/dev/zero")).exists())
        QSKIP("no /dev/zero");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bookmarks"));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    BrowserBookmarks read;
    const Status status = ChromiumBookmarks::read(path, read);
    QVERIFY(!status);
    QVERIFY2(status.message().endsWith(QLatin1String("too large")), qPrintable(status.message()));
}

void TestBrowsers::chromiumJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("links"); // as describe() gives them; none when refused
    QTest::addColumn<bool>("ok");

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
    QTest::newRow("a folder's name after its children")
        << other(R"({"children": [{"url": "http://x/", "type": "url", "name": "x"}],)"
                 R"( "date_added": "1", "name": "F", "type": "folder"})")
        << QStringList{QStringLiteral("其他书签/F|x|http://x/")} << true;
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
    QTest::newRow("garbage after the end") << other("") + "x" << QStringList() << false;
    QTest::newRow("line break in a string")
        << other("{\"type\": \"url\", \"name\": \"a\nb\", \"url\": \"http://x/\"}") << QStringList()
        << false;
    QTest::newRow("unknown escape") << other(R"({"name": "\x"})") << QStringList() << false;
    QTest::newRow("bad \\u escape") << other(R"({"name": "\u12G4"})") << QStringList() << false;
    QTest::newRow("\\u escape cut short") << QByteArray(R"({"a": "\u12)") << QStringList() << false;
    QTest::newRow("key without quotes") << other(R"({type: "url"})") << QStringList() << false;
    QTest::newRow("comma missing")
        << other(R"({"type": "url" "name": "x"})") << QStringList() << false;
    QTest::newRow("not a value") << other(R"({"id": nope})") << QStringList() << false;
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
    QCOMPARE(describe(read), links);
}

void TestBrowsers::chromiumHostile_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("links");

    QByteArray deep = R"({"roots": {"other": {"children": [)";
    for (int i = 0; i < 200; ++i)
        deep += R"({"type": "folder", "name": "f", "children": [)";
    deep += R"({"type": "url", "name": "x", "url": "http://x/"})";
    for (int i = 0; i < 200; ++i)
        deep += "]}";
    deep += "]}}}";
    QByteArray wide = R"({"roots": {"other": {"children": [)";
    for (int i = 0; i < 3; ++i)
        wide +=
            R"({"type": "folder", "name": "f", "children": [{"type": "url", "url": "http://x/"}]},)";
    wide += R"({"type": "url", "name": 5, "url": ["http://y/"]}]}}})";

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
}

void TestBrowsers::profilesIni()
{
    QTemporaryDir home;
    const QString firefox = home.filePath(QStringLiteral("ff"));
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
    QCOMPARE(found[0].folder, QDir::cleanPath(firefox + QStringLiteral("/Profiles/b.second")));

    // The install section names the profile Firefox opens.
    QByteArray ini = readFile(firefox + QStringLiteral("/profiles.ini"));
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
        if (folder.contains(QLatin1String("firefox/"))) {
            makeFirefoxProfile(root.filePath(folder));
            const QString base = folder.section(QLatin1Char('/'), 0, -2);
            writeFile(
                root.filePath(base + QStringLiteral("/profiles.ini")),
                testsupport::profilesIni({folder.section(QLatin1Char('/'), -1) + QLatin1Char('=') +
                                          folder.section(QLatin1Char('/'), -1)},
                                         QString()));
        } else if (!folder.endsWith(QLatin1String("System Profile"))) {
            makeChromiumProfile(root.filePath(folder));
        } else {
            QVERIFY(root.mkpath(folder));
        }
    }
    QStringList found;
    for (const BrowserProfile& profile : BrowserProfiles::find(home.path())) {
        found << QStringList{profile.browser, profile.browserName, profile.name,
                             root.relativeFilePath(profile.folder)}
                     .join(QLatin1Char('|'));
    }
    QCOMPARE(found, listed);
}

void TestBrowsers::source_data()
{
    QTest::addColumn<QByteArray>("ini"); // "-" for no settings file
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("profile"); // the folder it names under the home, "" for none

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
    QTest::newRow("a browser not there")
        << QByteArray("[Favorites]\nSource=vivaldi\n") << QStringLiteral("vivaldi") << QString();
    QTest::newRow("a profile folder")
        << QByteArray("[Favorites]\nSource=@HOME@/.config/chromium/Default\n")
        << QStringLiteral("@HOME@/.config/chromium/Default")
        << QStringLiteral(".config/chromium/Default");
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
    QCOMPARE(named ? QDir(home.path()).relativeFilePath(named->folder) : QString(), profile);
    if (named) {
        // The value the menu writes for it reads back as the same profile.
        const QString value = FavoritesSource::valueFor(*named, profiles);
        QVERIFY_OK(FavoritesSource::write(data.path(), value));
        QCOMPARE(FavoritesSource::read(data.path()), value);
        QCOMPARE(FavoritesSource::resolve(value, profiles)->folder, named->folder);
    }
}

void TestBrowsers::favoritesCategory_data()
{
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
    writeFile(dir.filePath(kTreeFile),
              platform::toAnsi(QStringLiteral("我的\r\n\t旧\r\nIE收藏夹\r\n\t旧的收藏\r\n")));
    writeFile(
        dir.filePath(kAddressFile),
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

void TestBrowsers::duplicates()
{
    AddressBook book;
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
    const int skipped = BrowserImport::dropDuplicates(file, book);
    QCOMPARE(skipped, 2);
    const bookmarks::BookmarkImport import(file, QStringLiteral("Chromium"));
    QCOMPARE(import.entryCount(), 5);
    QStringList names;
    for (const bookmarks::BookmarkImport::Category& category : import.categories())
        names << platform::fromAnsi(category.name);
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
    const QStringList chromiumEntries =
        entryNames(BackgroundFavorites::read(chromium, home.path()));
    const QStringList firefoxEntries = entryNames(BackgroundFavorites::read(firefox, home.path()));
    QCOMPARE(chromiumEntries.size(), 6);
    QVERIFY(chromiumEntries != firefoxEntries);

    std::vector<BackgroundFavorites::Result> delivered;
    BackgroundFavorites reader([&delivered](BackgroundFavorites::Result result) {
        delivered.push_back(std::move(result));
    });

    // A reading superseded by a later one is dropped, also when it ended before the later began.
    reader.start(firefox, home.path());
    QVERIFY(reader.reading());
    QThread::msleep(300);
    reader.start(chromium, home.path());
    QTRY_COMPARE(delivered.size(), size_t(1));
    QVERIFY(!reader.reading());
    QTest::qWait(200);
    QCOMPARE(delivered.size(), size_t(1));
    QCOMPARE(entryNames(delivered[0]), chromiumEntries);
    QVERIFY(delivered[0].warning.isEmpty());

    // A cancelled reading never arrives.
    reader.start(firefox, home.path());
    reader.cancel();
    QVERIFY(!reader.reading());
    QTest::qWait(300);
    QCOMPARE(delivered.size(), size_t(1));

    // finish() waits and delivers at once, and only once.
    reader.start(firefox, home.path());
    reader.finish();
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
    for (int i = 0; i < 100000; ++i) {
        if (i > 0)
            json += ',';
        json += "{\"type\":\"url\",\"name\":\"n" + QByteArray::number(i) +
                "\",\"url\":\"https://example.com/" + QByteArray::number(i) + "\"}";
    }
    json += "]}}}";
    QVERIFY(QDir().mkpath(chromium));
    writeFile(chromium + QStringLiteral("/Bookmarks"), json);
    int delivered = 0;
    {
        auto reader = std::make_unique<BackgroundFavorites>(
            [&delivered](const BackgroundFavorites::Result&) { ++delivered; });
        reader->start(chromium, home.path());
        reader.reset();
    }
    QTest::qWait(200);
    QCOMPARE(delivered, 0);
}

QTEST_GUILESS_MAIN(TestBrowsers)
#include "tst_browsers.moc"
