/*
 * Builds throwaway browser profiles on disk: an SQLite places database filled row by row, a
 * Bookmarks file written from a constant, and the text of a profiles.ini. The database fixture
 * keeps only its connection's name and looks the connection up for each query. Its public adders
 * go through one private insert, which takes ids and positions from counters in the object, so a
 * folder must be added before its children, which need its id. Failed queries end the program
 * through qFatal, so callers have no errors to check.
 */
#include "support/BrowserFixtures.h"

#include "support/Files.h"

#include <QDir>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

namespace testsupport {

namespace {

// Qt registers SQL connections by name for the whole process, and adding a name again replaces the
// old connection. Counting up keeps fixtures that live side by side apart.
int s_fixtures = 0;

// Run in order: the indexes and the roots need their tables first. The roots take ids 1 to 6,
// which must agree with the constants in the header and with m_nextId starting at 7.
const char* const kSchema[] = {
    "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, "
    "rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, "
    "typed INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 NOT NULL, "
    "last_visit_date INTEGER, guid TEXT, foreign_count INTEGER DEFAULT 0 NOT NULL, "
    "url_hash INTEGER DEFAULT 0 NOT NULL, description TEXT, preview_image_url TEXT, "
    "site_name TEXT, origin_id INTEGER)",
    "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL, "
    "parent INTEGER, position INTEGER, title LONGVARCHAR, keyword_id INTEGER, folder_type TEXT, "
    "dateAdded INTEGER, lastModified INTEGER, guid TEXT, syncStatus INTEGER NOT NULL DEFAULT 0, "
    "syncChangeCounter INTEGER NOT NULL DEFAULT 1)",
    "CREATE INDEX moz_bookmarks_itemindex ON moz_bookmarks (fk, type)",
    "CREATE INDEX moz_bookmarks_parentindex ON moz_bookmarks (parent, position)",
    "CREATE UNIQUE INDEX moz_bookmarks_guid_uniqueindex ON moz_bookmarks (guid)",
    "CREATE UNIQUE INDEX moz_places_guid_uniqueindex ON moz_places (guid)",
    // The roots, as a new profile has them.
    "INSERT INTO moz_bookmarks (id, type, parent, position, title, guid) VALUES "
    "(1, 2, 0, 0, '', 'root________'), (2, 2, 1, 0, 'menu', 'menu________'), "
    "(3, 2, 1, 1, 'toolbar', 'toolbar_____'), (4, 2, 1, 2, 'tags', 'tags________'), "
    "(5, 2, 1, 3, 'unfiled', 'unfiled_____'), (6, 2, 1, 4, 'mobile', 'mobile______')",
};

} // namespace

PlacesFixture::PlacesFixture(const QString& path)
    : m_name(QStringLiteral("places-fixture-") + QString::number(++s_fixtures))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    if (!db.open())
        qFatal("cannot make %s: %s", qPrintable(path), qPrintable(db.lastError().text()));
    // The tests need no protection against power loss.
    exec(QStringLiteral("PRAGMA synchronous=OFF"));
    for (const char* sql : kSchema)
        exec(QString::fromUtf8(sql));
}

PlacesFixture::~PlacesFixture()
{
    close();
}

void PlacesFixture::close()
{
    // The destructor closes too, so after an explicit close() the second call finds the name gone
    // and stops here.
    if (!QSqlDatabase::contains(m_name))
        return;
    // The temporary handle dies with this statement, as it must: removeDatabase() warns and breaks
    // queries if a handle still uses the connection. Passing false keeps the lookup from opening
    // it.
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

void PlacesFixture::exec(const QString& sql)
{
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (!query.exec(sql))
        qFatal("fixture query failed: %s: %s", qPrintable(sql),
               qPrintable(query.lastError().text()));
}

qint64 PlacesFixture::add(int type, qint64 parent, const QString& title, qint64 place)
{
    const qint64 id = m_nextId++;
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    query.prepare(QStringLiteral("INSERT INTO moz_bookmarks (id, type, fk, parent, position, "
                                 "title, guid, dateAdded, lastModified) VALUES (?, ?, ?, ?, ?, "
                                 "?, ?, 0, 0)"));
    query.addBindValue(id);
    query.addBindValue(type);
    // Places are numbered from 1, so 0 can stand for "no place" and stores a NULL fk, as folders
    // and separators have.
    query.addBindValue(place > 0 ? QVariant(place) : QVariant());
    query.addBindValue(parent);
    // A folder not seen before starts at 0 in the hash, so its children get 0, 1, 2 in the order
    // they are added.
    query.addBindValue(m_positions[parent]++);
    query.addBindValue(title);
    // The number is padded to seven characters, so id 7 gives "item______7". Since ids differ, the
    // unique index on guid holds.
    query.addBindValue(QStringLiteral("item%1").arg(id, 7, 10, QLatin1Char('_')));
    if (!query.exec())
        qFatal("fixture insert failed: %s", qPrintable(query.lastError().text()));
    return id;
}

qint64 PlacesFixture::folder(qint64 parent, const QString& title)
{
    return add(2, parent, title, 0);
}

// Writes two rows, the place and then the bookmark whose fk points at it. Each call makes a new
// place, even for a URL added before. The place has a title of its own, so a reader that takes the
// wrong one shows "page title".
qint64 PlacesFixture::link(qint64 parent, const QString& title, const QString& url)
{
    const qint64 place = m_nextPlace++;
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    query.prepare(QStringLiteral("INSERT INTO moz_places (id, url, title, guid, foreign_count) "
                                 "VALUES (?, ?, ?, ?, 1)"));
    query.addBindValue(place);
    query.addBindValue(url);
    query.addBindValue(QStringLiteral("page title"));
    query.addBindValue(QStringLiteral("place%1").arg(place, 7, 10, QLatin1Char('_')));
    if (!query.exec())
        qFatal("fixture insert failed: %s", qPrintable(query.lastError().text()));
    return add(1, parent, title, place);
}

void PlacesFixture::separator(qint64 parent)
{
    add(3, parent, QString(), 0);
}

// Without this SQLite commits after each insert. Closing before commit() loses the rows added
// since, and a second begin() inside the transaction fails and ends the program.
void PlacesFixture::begin()
{
    exec(QStringLiteral("BEGIN"));
}

void PlacesFixture::commit()
{
    exec(QStringLiteral("COMMIT"));
}

// A profile with nested folders, a separator, a place: query, a Chinese title, a title-less
// link, a script, a tag and the same name in two folders.
void fillSamplePlaces(PlacesFixture& places)
{
    using P = PlacesFixture;
    places.link(P::kToolbar, QStringLiteral("GitHub"), QStringLiteral("https://github.com/qt"));
    places.link(P::kMenu, QStringLiteral("Qt 文档"), QStringLiteral("https://doc.qt.io/"));
    places.separator(P::kMenu);
    // The toolbar link took id 7, the menu link 8 and the separator 9, so this folder is 10, at
    // position 2 in the menu.
    const qint64 dev = places.folder(P::kMenu, QStringLiteral("开发"));
    places.link(dev, QStringLiteral("GitHub"), QStringLiteral("https://github.com/"));
    const qint64 deep = places.folder(dev, QStringLiteral("深 层"));
    places.link(deep, QString(), QStringLiteral("https://example.org/deep"));
    places.link(P::kMenu, QStringLiteral("最近"), QStringLiteral("place:sort=8&maxResults=10"));
    places.link(P::kMenu, QStringLiteral("新浪"), QStringLiteral("http://www.sina.com.cn/"));
    places.link(P::kUnfiled, QStringLiteral("脚本"), QStringLiteral("javascript:alert(1)"));
    const qint64 tag = places.folder(P::kTags, QStringLiteral("tag"));
    places.link(tag, QStringLiteral("tagged"), QStringLiteral("https://tagged.example/"));
    places.link(P::kMobile, QStringLiteral("手机"), QStringLiteral("http://m.example.com/"));
}

// The header's extern declaration gives this const array external linkage. Here the script sits
// inside "开发", and the deep folder is named "深", not "深 层" as in the places sample.
const char kSampleChromiumBookmarks[] = R"json({
  "checksum": "0",
  "roots": {
    "bookmark_bar": {"children": [
        {"type": "url", "name": "Qt 文档", "url": "https://doc.qt.io/"},
        {"type": "folder", "name": "开发", "children": [
            {"type": "url", "name": "GitHub", "url": "https://github.com/"},
            {"type": "folder", "name": "深", "children": [
                {"type": "url", "name": "", "url": "https://example.org/deep"}]},
            {"type": "url", "name": "脚本", "url": "javascript:void(0)"}]},
        {"type": "url", "name": "新浪", "url": "http://www.sina.com.cn/"}],
      "name": "Bookmarks bar", "type": "folder"},
    "other": {"children": [{"type": "url", "name": "GitHub", "url": "https://github.com/qt"}],
      "name": "Other bookmarks", "type": "folder"},
    "synced": {"children": [{"type": "url", "name": "手机", "url": "http://m.example.com/"}],
      "name": "Mobile bookmarks", "type": "folder"}
  },
  "version": 1
})json";

void makeFirefoxProfile(const QString& folder)
{
    if (!QDir().mkpath(folder))
        qFatal("cannot make %s", qPrintable(folder));
    // Needs a folder without a places.sqlite of this schema, since creating a table twice fails.
    // The fixture's destructor closes the database, so the file is complete on return.
    PlacesFixture places(QDir(folder).filePath(QStringLiteral("places.sqlite")));
    fillSamplePlaces(places);
}

void makeChromiumProfile(const QString& folder)
{
    if (!QDir().mkpath(folder))
        qFatal("cannot make %s", qPrintable(folder));
    writeFile(QDir(folder).filePath(QStringLiteral("Bookmarks")),
              QByteArray(kSampleChromiumBookmarks));
}

QByteArray profilesIni(const QStringList& profiles, const QString& byDefault)
{
    QByteArray text = "[General]\nStartWithLastProfile=1\nVersion=2\n\n";
    for (int i = 0; i < profiles.size(); ++i) {
        // Split at the first "=" only: "Work=Profiles/a=b" gives the name "Work" and the path
        // "Profiles/a=b".
        const QString name = profiles[i].section(QLatin1Char('='), 0, 0);
        const QString path = profiles[i].section(QLatin1Char('='), 1);
        text += "[Profile" + QByteArray::number(i) + "]\nName=" + name.toUtf8() +
                "\nIsRelative=1\nPath=" + path.toUtf8() + "\n";
        // When no name matches `byDefault`, no profile is marked.
        if (name == byDefault)
            text += "Default=1\n";
        text += "\n";
    }
    return text;
}

} // namespace testsupport
