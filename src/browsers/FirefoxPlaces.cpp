#include "browsers/FirefoxPlaces.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>
#include <utility>
#include <vector>

namespace linkbar::browsers {

namespace {

// moz_bookmarks.type
constexpr int kTypeBookmark = 1;
constexpr int kTypeFolder = 2;

// Titles and addresses are cut at these lengths in the query: a longer address is refused by
// the link rule anyway, and no title needs more.
constexpr int kLongestTitle = 1000;
constexpr int kLongestUrl = 4097;

// The roots that hold the user's bookmarks, by their fixed GUIDs, and the names they are shown
// under. The tags root is left out: its folders hold copies of bookmarks found elsewhere.
struct Root
{
    const char* guid;
    const char* name;
};
const Root kRoots[] = {
    {"menu________", "书签菜单"},
    {"toolbar_____", "书签工具栏"},
    {"unfiled_____", "其他书签"},
    {"mobile______", "移动设备书签"},
};

// Every item in one pass, each folder's items together and in their order (the index on parent
// and position gives that order without sorting).
const char kQuery[] = "SELECT b.id, b.parent, b.type, substr(b.title, 1, %1), "
                      "substr(p.url, 1, %2) FROM moz_bookmarks b "
                      "LEFT JOIN moz_places p ON p.id = b.fk "
                      "ORDER BY b.parent, b.position, b.id LIMIT %3";
const char kRootsQuery[] = "SELECT guid, id FROM moz_bookmarks WHERE guid IN "
                           "('menu________', 'toolbar_____', 'unfiled_____', 'mobile______') "
                           "ORDER BY parent, position, id";

struct Item
{
    qint64 id = 0;
    int type = 0;
    QString title;
    QString url;
};

// Where a folder's items stand among the rows: [first, last).
struct Range
{
    size_t first = 0;
    size_t last = 0;
};

// A connection of its own for each reading, closed before its name is given back, so that
// readings on several threads never share one.
class Connection
{
public:
    Connection()
        : m_name(QStringLiteral("linkbar-places-") + QString::number(s_next.fetchAndAddRelaxed(1)))
    {
    }
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& name() const { return m_name; }

private:
    static QAtomicInt s_next;
    QString m_name;
};
QAtomicInt Connection::s_next;

QString failed(const QString& file, const QString& why)
{
    return QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(file), why);
}

} // namespace

Status FirefoxPlaces::read(const QString& placesFile, BrowserBookmarks& out)
{
    const QFileInfo info(placesFile);
    if (!info.isFile())
        return Status::failure(failed(placesFile, QStringLiteral("no such file")));
    const QString wal = placesFile + QStringLiteral("-wal");
    const bool pendingLog = QFileInfo(wal).size() > 0;
    if (!pendingLog) {
        Status inPlace = readInPlace(placesFile, out);
        if (inPlace)
            return inPlace;
        out.links.clear();
    }
    // A copy holds what the log adds, and cannot be in anyone's way.
    if (info.size() > kLargestCopy)
        return Status::failure(failed(placesFile, QStringLiteral("too large")));
    QTemporaryDir copyFolder;
    if (!copyFolder.isValid())
        return Status::failure(failed(placesFile, QStringLiteral("no temporary folder")));
    const QString copy = copyFolder.filePath(QStringLiteral("places.sqlite"));
    if (!QFile::copy(placesFile, copy))
        return Status::failure(failed(placesFile, QStringLiteral("cannot copy it")));
    if (pendingLog && !QFile::copy(wal, copy + QStringLiteral("-wal")))
        return Status::failure(failed(placesFile, QStringLiteral("cannot copy its log")));
    Status copied = readDatabase(copy, QString(), out);
    if (!copied)
        return Status::failure(failed(placesFile, copied.message()));
    return copied;
}

Status FirefoxPlaces::readInPlace(const QString& placesFile, BrowserBookmarks& out)
{
    // Read-only, and immutable so that no lock is taken or waited for.
    QUrl uri = QUrl::fromLocalFile(QFileInfo(placesFile).absoluteFilePath());
    uri.setQuery(QStringLiteral("immutable=1"));
    return readDatabase(uri.toString(QUrl::FullyEncoded),
                        QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"), out);
}

Status FirefoxPlaces::readDatabase(const QString& databaseName, const QString& options,
                                   BrowserBookmarks& out)
{
    Connection connection;
    std::vector<Item> items;
    QHash<qint64, Range> folders; // by the folder's id: its items
    QHash<QString, qint64> roots;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection.name());
        if (!db.isValid())
            return Status::failure(QStringLiteral("the SQLite driver of Qt is missing"));
        db.setDatabaseName(databaseName);
        db.setConnectOptions(options);
        if (!db.open())
            return Status::failure(db.lastError().text());
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QString::fromLatin1(kRootsQuery)))
            return Status::failure(query.lastError().text());
        while (query.next()) {
            const QString guid = query.value(0).toString();
            if (!roots.contains(guid))
                roots.insert(guid, query.value(1).toLongLong());
        }
        if (query.lastError().isValid())
            return Status::failure(query.lastError().text());
        if (!query.exec(
                QString::fromLatin1(kQuery).arg(kLongestTitle).arg(kLongestUrl).arg(kMaxRows)))
            return Status::failure(query.lastError().text());
        // The order puts each folder's items together: one run of rows per folder.
        qint64 parent = 0;
        Range run;
        while (query.next()) {
            if (out.isCancelled())
                return Status::success();
            const qint64 rowParent = query.value(1).toLongLong();
            if (items.empty() || rowParent != parent) {
                if (!items.empty())
                    folders.insert(parent, run);
                parent = rowParent;
                run = Range{items.size(), items.size()};
            }
            Item item;
            item.id = query.value(0).toLongLong();
            item.type = query.value(2).toInt();
            if (item.type == kTypeBookmark || item.type == kTypeFolder) {
                item.title = query.value(3).toString();
                item.url = query.value(4).toString();
            }
            items.push_back(std::move(item));
            run.last = items.size();
        }
        if (!items.empty())
            folders.insert(parent, run);
        if (query.lastError().isValid())
            return Status::failure(query.lastError().text());
    }
    // Depth first from each root, each folder's items in their order: a link where it stands,
    // a folder's content where the folder stands. No folder is entered twice, so that a folder
    // that holds itself ends.
    QSet<qint64> entered;
    for (const Root& root : kRoots) {
        const auto rootId = roots.constFind(QLatin1String(root.guid));
        if (rootId == roots.constEnd() || entered.contains(*rootId))
            continue;
        entered.insert(*rootId);
        struct Level
        {
            Range items;
            QStringList path;
        };
        std::vector<Level> stack;
        stack.push_back(Level{folders.value(*rootId), QStringList{QString::fromUtf8(root.name)}});
        while (!stack.empty()) {
            Level& level = stack.back();
            if (level.items.first >= level.items.last) {
                stack.pop_back();
                continue;
            }
            const Item& item = items[level.items.first++];
            if (item.type == kTypeBookmark) {
                if (item.url.startsWith(QLatin1String("place:")))
                    continue;
                if (!out.add(level.path, item.title, item.url))
                    return Status::success();
            } else if (item.type == kTypeFolder && int(stack.size()) < kDeepestBrowserFolder &&
                       !entered.contains(item.id)) {
                entered.insert(item.id);
                QStringList path = level.path;
                path << item.title.simplified();
                // `level` may move when the stack grows.
                stack.push_back(Level{folders.value(item.id), std::move(path)});
            }
        }
    }
    return Status::success();
}

} // namespace linkbar::browsers
