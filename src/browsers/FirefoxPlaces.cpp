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

const char kQuery[] = "SELECT b.id, b.parent, b.type, substr(b.title, 1, %1), "
                      "substr(p.url, 1, %2), b.guid FROM moz_bookmarks b "
                      "LEFT JOIN moz_places p ON p.id = b.fk "
                      "ORDER BY b.parent, b.position, b.id LIMIT %3";

struct Item
{
    int type = 0;
    QString title;
    QString url;
    std::vector<qint64> children;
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
    QHash<qint64, Item> items;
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
        if (!query.exec(
                QString::fromLatin1(kQuery).arg(kLongestTitle).arg(kLongestUrl).arg(kMaxRows)))
            return Status::failure(query.lastError().text());
        while (query.next()) {
            if (out.isCancelled())
                return Status::success();
            const qint64 id = query.value(0).toLongLong();
            const qint64 parent = query.value(1).toLongLong();
            Item& item = items[id];
            item.type = query.value(2).toInt();
            item.title = query.value(3).toString();
            item.url = query.value(4).toString();
            const QString guid = query.value(5).toString();
            if (!guid.isEmpty() && !roots.contains(guid))
                roots.insert(guid, id);
            if (parent != id)
                items[parent].children.push_back(id);
        }
        if (query.lastError().isValid())
            return Status::failure(query.lastError().text());
    }
    // Depth first from each root, each folder's items in their order: a link where it stands,
    // a folder's content where the folder stands.
    QSet<qint64> seen;
    for (const Root& root : kRoots) {
        const auto rootId = roots.constFind(QLatin1String(root.guid));
        if (rootId == roots.constEnd() || seen.contains(*rootId))
            continue;
        seen.insert(*rootId);
        struct Level
        {
            const std::vector<qint64>* children;
            size_t next;
            QStringList path;
        };
        std::vector<Level> stack;
        const auto rootItem = items.constFind(*rootId);
        if (rootItem == items.constEnd())
            continue;
        stack.push_back(Level{&rootItem->children, 0, QStringList{QString::fromUtf8(root.name)}});
        while (!stack.empty()) {
            Level& level = stack.back();
            if (level.next == level.children->size()) {
                stack.pop_back();
                continue;
            }
            const qint64 id = (*level.children)[level.next++];
            const auto item = items.constFind(id);
            if (item == items.constEnd() || seen.contains(id))
                continue;
            seen.insert(id);
            if (item->type == kTypeBookmark) {
                if (item->url.startsWith(QLatin1String("place:")))
                    continue;
                if (!out.add(level.path, item->title, item->url))
                    return Status::success();
            } else if (item->type == kTypeFolder && int(stack.size()) < kDeepestBrowserFolder) {
                QStringList path = level.path;
                path << item->title.simplified();
                // `level` may move when the stack grows.
                stack.push_back(Level{&item->children, 0, std::move(path)});
            }
        }
    }
    return Status::success();
}

} // namespace linkbar::browsers
