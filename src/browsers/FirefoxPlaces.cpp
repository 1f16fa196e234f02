#include "browsers/FirefoxPlaces.h"

#include "platform/DiskFiles.h"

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
struct PlacesRoot
{
    const char* guid;
    const char* name;
};
const PlacesRoot kPlacesRoots[] = {
    {"menu________", "书签菜单"},
    {"toolbar_____", "书签工具栏"},
    {"unfiled_____", "其他书签"},
    {"mobile______", "移动设备书签"},
};

// Every item in one pass, each folder's items together and in their order (the index on parent
// and position gives that order without sorting).
const char kQuery[] = "SELECT b.id, b.parent, b.type, substr(b.title, 1, %1), b.fk "
                      "FROM moz_bookmarks b ORDER BY b.parent, b.position, b.id LIMIT %2";
// The address of every place a bookmark leads to, once however many bookmarks lead there.
const char kPlacesQuery[] = "SELECT id, substr(url, 1, %1) FROM moz_places WHERE id IN "
                            "(SELECT fk FROM moz_bookmarks WHERE type = 1) LIMIT %2";
const char kRootsQuery[] = "SELECT guid, id FROM moz_bookmarks WHERE guid IN "
                           "('menu________', 'toolbar_____', 'unfiled_____', 'mobile______') "
                           "ORDER BY parent, position, id";

struct Item
{
    qint64 id = 0;
    qint64 place = 0; // moz_places.id of a bookmark
    int type = 0;
    QString title;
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

// Copies the regular file `from` to the new file `to` when it holds no more than `largest`
// bytes, also should it grow meanwhile; `copied` receives its size. A pipe or a device put in
// its place is refused, never waited on.
Status copyRegular(const QString& from, const QString& to, qint64 largest, qint64& copied)
{
    copied = 0;
    QFile source(from);
    if (!platform::DiskFiles::openRegular(source))
        return Status::failure(QStringLiteral("not a regular file, or not readable"));
    if (source.size() > largest)
        return Status::failure(QStringLiteral("too large"));
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Status::failure(QStringLiteral("cannot copy it"));
    constexpr qint64 kStep = qint64{1} << 20;
    QByteArray chunk(kStep, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(chunk.data(), kStep);
        if (n < 0)
            return Status::failure(QStringLiteral("cannot copy it"));
        if (n == 0)
            break;
        copied += n;
        if (copied > largest)
            return Status::failure(QStringLiteral("too large"));
        if (target.write(chunk.constData(), n) != n)
            return Status::failure(QStringLiteral("cannot copy it"));
    }
    if (!target.flush())
        return Status::failure(QStringLiteral("cannot copy it"));
    return Status::success();
}

} // namespace

Status FirefoxPlaces::read(const QString& placesFile, BrowserBookmarks& out)
{
    const QFileInfo info(placesFile);
    if (!info.isFile())
        return Status::failure(failed(placesFile, QStringLiteral("no such file")));
    const QString wal = placesFile + QStringLiteral("-wal");
    const qint64 logSize = QFileInfo(wal).size();
    if (logSize <= 0) {
        Status inPlace = readInPlace(placesFile, out);
        if (inPlace)
            return inPlace;
        out.clear();
    }
    // A copy holds what the log adds, and cannot be in anyone's way. The two together are
    // bounded; a sparse file is as large as it says.
    if (info.size() > kLargestCopy || logSize > kLargestCopy - info.size())
        return Status::failure(failed(placesFile, QStringLiteral("too large")));
    // A folder of the user's own, removed with everything in it once the reading is done.
    QTemporaryDir copyFolder;
    if (!copyFolder.isValid())
        return Status::failure(failed(placesFile, QStringLiteral("no temporary folder")));
    const QString copy = copyFolder.filePath(QStringLiteral("places.sqlite"));
    qint64 copied = 0;
    if (Status s = copyRegular(placesFile, copy, kLargestCopy, copied); !s)
        return Status::failure(failed(placesFile, s.message()));
    if (logSize > 0) {
        qint64 logCopied = 0;
        if (Status s =
                copyRegular(wal, copy + QStringLiteral("-wal"), kLargestCopy - copied, logCopied);
            !s)
            return Status::failure(failed(placesFile, QStringLiteral("its log: ") + s.message()));
    }
    Status read = readDatabase(copy, QString(), out);
    if (!read)
        return Status::failure(failed(placesFile, read.message()));
    return read;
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
    QHash<qint64, QString> urls; // by the place's id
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
        // Each address once: the bookmarks that lead to one place share its characters. The
        // addresses, and then the titles, are held up to the reading's bound; what lies past it
        // is left out.
        qsizetype text = 0;
        if (!query.exec(QString::fromLatin1(kPlacesQuery).arg(kLongestUrl).arg(kMaxRows)))
            return Status::failure(query.lastError().text());
        while (query.next() && text <= kMostBrowserText) {
            if (out.isCancelled())
                return Status::success();
            const QString url = query.value(1).toString();
            text += url.size();
            urls.insert(query.value(0).toLongLong(), url);
        }
        if (query.lastError().isValid())
            return Status::failure(query.lastError().text());
        if (!query.exec(QString::fromLatin1(kQuery).arg(kLongestTitle).arg(kMaxRows)))
            return Status::failure(query.lastError().text());
        // The order puts each folder's items together: one run of rows per folder.
        text = 0;
        qint64 parent = 0;
        Range run;
        while (query.next() && text <= kMostBrowserText) {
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
                text += item.title.size();
            }
            if (item.type == kTypeBookmark)
                item.place = query.value(4).toLongLong();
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
    for (const PlacesRoot& root : kPlacesRoots) {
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
                const QString url = urls.value(item.place);
                if (url.startsWith(QLatin1String("place:")))
                    continue;
                if (!out.add(level.path, item.title, url))
                    return Status::success();
            } else if (item.type == kTypeFolder && int(stack.size()) < kDeepestBrowserFolder &&
                       !entered.contains(item.id)) {
                entered.insert(item.id);
                QStringList path = level.path;
                path << BrowserBookmarks::folderName(item.title);
                // `level` may move when the stack grows.
                stack.push_back(Level{folders.value(item.id), std::move(path)});
            }
        }
    }
    return Status::success();
}

} // namespace linkbar::browsers
