// Times the Favorites category made from a browser: reading a places.sqlite of 10,000 links and
// a Chromium Bookmarks file of 10,000 links and rebuilding the category beside a 100,000-node
// book, against loading 10,000 nodes from the data files. Prints the figures; checks nothing.

#include "BookGenerator.h"
#include "bookmarks/LinkRule.h"
#include "browsers/BrowserBookmarks.h"
#include "browsers/BrowserFavorites.h"
#include "browsers/ChromiumBookmarks.h"
#include "browsers/FirefoxPlaces.h"
#include "platform/TextCodec.h"
#include "storage/DataFiles.h"
#include "support/BrowserFixtures.h"
#include "support/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace linkbar;

namespace {

// Builds the same 10,000 links as a Firefox database and as a Chromium file, then takes each
// through reading, making entries and rebuilding the category, timing the three steps apart. The
// figures are medians of processor time from median, and print sets them against the load of a
// 10,000-node book. Further timings single out parts of the work: the link rule, the GBK
// conversion, the database rows and Qt's JSON reader. Any step that fails ends the program, so no
// figure comes from work that was cut short.
constexpr int kFolders = 100;
constexpr int kLinksPerFolder = 100; // 10,000 links
// An odd number, so that the median is a timing really measured and not one of two middle ones.
constexpr int kRuns = 5;

// Folder and link together make each title different; the Chinese characters give the GBK
// conversion timed below real work to do.
QString title(int folder, int link)
{
    return QStringLiteral("网站 %1-%2 新闻").arg(folder).arg(link);
}

QString url(int folder, int link)
{
    return QStringLiteral("https://example%1.com/page/%2?q=%3")
        .arg(folder)
        .arg(link)
        .arg(folder * link);
}

void makePlaces(const QString& path)
{
    testsupport::PlacesFixture places(path);
    places.begin();
    for (int f = 0; f < kFolders; ++f) {
        // Even folders go to the menu and odd ones to the tool bar, 50 to each, so the reading
        // meets more than one root.
        const qint64 parent =
            f % 2 == 0 ? testsupport::PlacesFixture::kMenu : testsupport::PlacesFixture::kToolbar;
        const qint64 folder = places.folder(parent, QStringLiteral("文件夹 %1").arg(f));
        for (int l = 0; l < kLinksPerFolder; ++l)
            places.link(folder, title(f, l), url(f, l));
    }
    places.commit();
}

// Uses the same titles, addresses and folder names as makePlaces, so the two sources differ in
// format and not in links. Here all the folders lie on the bookmark bar.
QByteArray makeChromium()
{
    QJsonArray bar;
    for (int f = 0; f < kFolders; ++f) {
        QJsonArray children;
        for (int l = 0; l < kLinksPerFolder; ++l) {
            children.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("url")},
                                        {QStringLiteral("name"), title(f, l)},
                                        {QStringLiteral("url"), url(f, l)}});
        }
        // The array goes in as a value, so the links have to be complete by now; appending to
        // children later would not change the folder. Qt writes an object's keys in sorted order,
        // so in the file a folder's children come before its name and type.
        bar.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("folder")},
                               {QStringLiteral("name"), QStringLiteral("文件夹 %1").arg(f)},
                               {QStringLiteral("children"), children}});
    }
    const QJsonObject roots{{QStringLiteral("bookmark_bar"),
                             QJsonObject{{QStringLiteral("children"), bar},
                                         {QStringLiteral("type"), QStringLiteral("folder")}}}};
    return QJsonDocument(QJsonObject{{QStringLiteral("roots"), roots}}).toJson();
}

// The median of kRuns timings, in milliseconds of processor time: on a machine shared with
// other work the clock on the wall says more about the others than about this.
double median(const std::function<void()>& work)
{
    // The work runs kRuns times over, so it has to leave things fit to be run again.
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        const std::clock_t start = std::clock();
        work();
        ms.push_back(double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC);
    }
    // Sorted timings of 3, 3, 4, 5 and 9 ms give index 2, that is 4 ms: a single slow run does not
    // move the result as it would a mean.
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void check(const Status& status)
{
    // The message goes in as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    if (!status)
        qFatal("%s", qPrintable(status.message()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small"));
    const QString large = dir.filePath(QStringLiteral("large"));
    QDir().mkpath(small);
    QDir().mkpath(large);
    // 100 categories of 99 entries: 10,000 nodes; 1,000 of 99: 100,000.
    const bench::BookGenerator smallBook(100, 99);
    const bench::BookGenerator largeBook(1000, 99);
    if (!smallBook.writeTo(small) || !largeBook.writeTo(large))
        qFatal("cannot write the books");
    const QString places = dir.filePath(QStringLiteral("places.sqlite"));
    makePlaces(places);
    const QString bookmarks = dir.filePath(QStringLiteral("Bookmarks"));
    testsupport::writeFile(bookmarks, makeChromium());

    // A new book for each run, so that every load starts empty; making and freeing the book are
    // part of the figure.
    const double loadSmall = median([&] {
        AddressBook book;
        check(storage::LoadAddressBook(book, small));
    });
    // Loaded once, untimed, and then used by every rebuild of both sources, so each run starts
    // from the book the run before left.
    AddressBook book;
    check(storage::LoadAddressBook(book, large));

    // Each source in the two steps the side bar takes: the background thread reads the links and
    // makes the entries; the user-interface thread puts them into the book.
    struct Figures
    {
        size_t links = 0;
        double read = 0;
        double entries = 0;
        double apply = 0;
    };
    auto measure = [&](const std::function<void(browsers::BrowserBookmarks&)>& readSource) {
        Figures figures;
        browsers::BrowserBookmarks read;
        // The runs share one object, so the links are cleared first; a reader that appends would
        // otherwise end with 50,000 and the later steps would be measured on five times the work.
        figures.read = median([&] {
            read.links.clear();
            readSource(read);
        });
        figures.links = read.links.size();
        std::vector<std::pair<QByteArray, QByteArray>> entries;
        // Each run replaces the entries, and those of the last one go on to the next step.
        figures.entries = median([&] { entries = browsers::favoritesEntries(read); });
        // The entries are passed without std::move because all five runs need them; a move could
        // leave nothing for the second.
        figures.apply = median([&] { browsers::RebuildFavoritesWithEntries(book, entries); });
        return figures;
    };
    const Figures firefox = measure([&](browsers::BrowserBookmarks& read) {
        check(browsers::FirefoxPlaces::read(places, read));
    });
    const Figures chromium = measure([&](browsers::BrowserBookmarks& read) {
        check(browsers::ChromiumBookmarks::read(bookmarks, read));
    });

    // The parts of a reading: the link rule for every address; and, for comparison, Qt's own
    // JSON reader on the Bookmarks file, which the reading does without.
    QStringList urls;
    // The addresses are made beforehand, so that formatting them does not count towards the rule.
    for (int f = 0; f < kFolders; ++f) {
        for (int l = 0; l < kLinksPerFolder; ++l)
            urls << url(f, l);
    }
    const double rule = median([&] {
        for (const QString& link : std::as_const(urls)) {
            if (bookmarks::linkAddress(link).isEmpty())
                qFatal("the link rule refuses %s", qPrintable(link));
        }
    });
    // The same addresses without the shortcut; the gap to the figure before is what the shortcut
    // saves.
    const double fullRule = median([&] {
        for (const QString& link : std::as_const(urls)) {
            if (bookmarks::linkAddressByFullRule(link).isEmpty())
                qFatal("the link rule refuses %s", qPrintable(link));
        }
    });
    // Read outside the timing, so this figure is parsing alone, while the Chromium reading above
    // starts from the path.
    const QByteArray json = testsupport::readFile(bookmarks);
    const double parse = median([&] {
        if (QJsonDocument::fromJson(json).isNull())
            qFatal("the Bookmarks file does not parse");
    });
    // What the data files' load never does: every title made GBK bytes (the load keeps the
    // bytes it reads), and every row of the database handed over by Qt SQL as values.
    QStringList titles;
    for (int f = 0; f < kFolders; ++f) {
        for (int l = 0; l < kLinksPerFolder; ++l)
            titles << title(f, l);
    }
    const double encode = median([&] {
        for (const QString& text : std::as_const(titles)) {
            if (platform::toAnsi(text).isEmpty())
                qFatal("no GBK");
        }
    });
    // Opening and closing the connection are inside the timing, so each run pays for them again.
    const double rows = median([&] {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
        db.setDatabaseName(places);
        if (!db.open())
            qFatal("cannot open the database");
        {
            // The inner block ends the query's life before the connection is closed and removed;
            // Qt warns of a connection still in use if a query outlives it.
            QSqlQuery query(db);
            // Has to be set before exec; it spares Qt from keeping rows already passed.
            query.setForwardOnly(true);
            // The LEFT JOIN also keeps bookmarks that have no matching place; their url is null
            // and adds a length of 0.
            if (!query.exec(QStringLiteral("SELECT b.id, b.parent, b.type, b.title, p.url FROM "
                                           "moz_bookmarks b LEFT JOIN moz_places p ON p.id = "
                                           "b.fk ORDER BY b.parent, b.position, b.id")))
                qFatal("the query fails");
            qsizetype characters = 0;
            while (query.next()) {
                // The sum means nothing in itself: it has every column converted to a value, and
                // zero at the end shows that no row came.
                characters += query.value(0).toLongLong() + query.value(1).toLongLong() +
                              query.value(2).toInt() + query.value(3).toString().size() +
                              query.value(4).toString().size();
            }
            if (characters == 0)
                qFatal("no rows");
        }
        db.close();
        // The handle must let go of the connection before it is removed; the next run then adds
        // one under the same name.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("rows"));
    });
    std::printf("load %d nodes from the data files:        %8.1f ms\n", smallBook.nodeCount(),
                loadSmall);
    // With a load of 20 ms, a read of 25, entries of 5 and an apply of 10, the three come to 40
    // ms, 2.0x the load. Only the apply counts for the user-interface thread, which makes 0.5x.
    auto print = [&](const char* source, const Figures& f) {
        const double together = f.read + f.entries + f.apply;
        std::printf("%-14s %zu links: read %6.1f ms, entries %5.1f ms, into the book beside %d "
                    "nodes %5.1f ms; together %5.1f ms, %4.1fx the load; on the user-interface "
                    "thread %4.1fx\n",
                    source, f.links, f.read, f.entries, largeBook.nodeCount(), f.apply, together,
                    together / loadSmall, f.apply / loadSmall);
    };
    print("places.sqlite,", firefox);
    print("Bookmarks,", chromium);
    std::printf("of which: the link rule on %d addresses %.1f ms (%.1f ms without its shortcut)\n",
                kFolders * kLinksPerFolder, rule, fullRule);
    std::printf("no reading can do without: the titles made GBK %.1f ms, the rows through Qt SQL "
                "%.1f ms; Qt's JSON reader on the Bookmarks file (not used) %.1f ms\n",
                encode, rows, parse);
    return 0;
}
