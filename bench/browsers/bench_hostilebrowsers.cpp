// Hostile browser profiles as the Favorites category and an import take them: a Chromium
// Bookmarks file whose links share one very long folder name, a places.sqlite of deep folders
// with long names, one whose bookmarks all lead to one long address, and a places.sqlite beside
// a huge sparse write-ahead log. Each case runs in a process of its own (its name the argument),
// so that /usr/bin/time -v gives its peak memory. Prints the time of each step, the size of the
// entries and of the saved data files; checks nothing.

#include "browsers/BackgroundFavorites.h"
#include "browsers/BrowserFavorites.h"
#include "browsers/BrowserImport.h"
#include "model/AddressBook.h"
#include "storage/DataFiles.h"
#include "support/BrowserFixtures.h"
#include "support/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <cstdio>
#include <cstring>

using namespace linkbar;

namespace {

constexpr int kLinks = 20000;

// A Bookmarks file: one folder on the bar named by `folderName`, holding kLinks links named "x".
QByteArray chromiumWithFolder(const QByteArray& folderName)
{
    QByteArray json = "{\"roots\":{\"bookmark_bar\":{\"type\":\"folder\",\"children\":[{"
                      "\"type\":\"folder\",\"name\":\"" +
                      folderName + "\",\"children\":[";
    for (int i = 0; i < kLinks; ++i) {
        if (i > 0)
            json += ',';
        json += "{\"type\":\"url\",\"name\":\"x\",\"url\":\"https://example.com/" +
                QByteArray::number(i) + "\"}";
    }
    json += "]}]}}}";
    return json;
}

// 63 folders, each in the one before, each named with 1,000 characters; kLinks links named "x"
// in the deepest.
void firefoxDeep(const QString& path)
{
    testsupport::PlacesFixture places(path);
    places.begin();
    qint64 parent = testsupport::PlacesFixture::kMenu;
    for (int depth = 0; depth < 63; ++depth)
        parent = places.folder(parent, QString(1000, QChar(u'a' + depth % 26)));
    for (int i = 0; i < kLinks; ++i)
        places.link(parent, QStringLiteral("x"), QStringLiteral("https://example.com/%1").arg(i));
    places.commit();
}

// `count` bookmarks in the menu, all on the one place of the first link: an address of 4,000
// characters.
void firefoxOneAddress(const QString& path, int count)
{
    testsupport::PlacesFixture places(path);
    places.begin();
    places.link(testsupport::PlacesFixture::kMenu, QStringLiteral("x"),
                QStringLiteral("https://example.com/") + QString(3980, u'p'));
    QSqlQuery query(QSqlDatabase::database(places.connectionName()));
    query.prepare(QStringLiteral("INSERT INTO moz_bookmarks (id, type, fk, parent, position, "
                                 "title, guid) VALUES (?, 1, 1, ?, ?, ?, ?)"));
    for (int i = 0; i < count; ++i) {
        const qint64 id = 1000 + i;
        query.addBindValue(id);
        query.addBindValue(testsupport::PlacesFixture::kMenu);
        query.addBindValue(i + 1);
        query.addBindValue(QStringLiteral("n%1").arg(i));
        query.addBindValue(QStringLiteral("b%1").arg(id, 11, 10, QLatin1Char('_')));
        if (!query.exec())
            qFatal("cannot add bookmark %d", i);
    }
    places.commit();
}

qint64 fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

struct Clock
{
    QElapsedTimer timer;
    Clock() { timer.start(); }
    double lap()
    {
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        return ms;
    }
};

// The Favorites category from the profile in `profile`, as the side bar makes and saves it.
void showFavorites(const QString& profile, const QString& home, const QString& data)
{
    Clock clock;
    browsers::BackgroundFavorites::Result read = browsers::BackgroundFavorites::read(profile, home);
    const double readMs = clock.lap();
    qint64 bytes = 0;
    for (const auto& [name, address] : read.entries)
        bytes += name.size() + address.size();
    std::printf("read: %.0f ms, %zu entries, %lld bytes of names and addresses%s%s\n", readMs,
                read.entries.size(), static_cast<long long>(bytes),
                read.warning.isEmpty() ? "" : ", warning: ", qPrintable(read.warning.left(200)));
    AddressBook book;
    browsers::RebuildFavoritesWithEntries(book, std::move(read.entries));
    const double applyMs = clock.lap();
    const Status saved = storage::SaveAddressBook(book, data);
    std::printf("apply: %.0f ms; save: %.0f ms, %s; eadress.ead %lld bytes, urlmail.ead %lld "
                "bytes\n",
                applyMs, clock.lap(), saved ? "saved" : qPrintable(saved.message()),
                static_cast<long long>(fileSize(data + QStringLiteral("/eadress.ead"))),
                static_cast<long long>(fileSize(data + QStringLiteral("/urlmail.ead"))));
}

// An import of the profile into an empty book, as `linkbar --import` does.
void import(const QString& source, const QString& data)
{
    Clock clock;
    browsers::BrowserImport::Source read;
    const Status status = browsers::BrowserImport::read(source, {}, read);
    const double readMs = clock.lap();
    AddressBook book;
    const browsers::BrowserImport::Result result =
        browsers::BrowserImport::importInto(book, std::move(read));
    const double importMs = clock.lap();
    const Status saved = storage::SaveAddressBook(book, data);
    std::printf("read: %.0f ms (%s); import: %.0f ms, %d entries; save: %.0f ms, %s; "
                "eadress.ead %lld bytes, urlmail.ead %lld bytes\n",
                readMs, status ? "ok" : qPrintable(status.message()), importMs, result.imported,
                clock.lap(), saved ? "saved" : qPrintable(saved.message()),
                static_cast<long long>(fileSize(data + QStringLiteral("/eadress.ead"))),
                static_cast<long long>(fileSize(data + QStringLiteral("/urlmail.ead"))));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const char* which = argc > 1 ? argv[1] : "";
    QTemporaryDir home;
    const QString profile = home.filePath(QStringLiteral("profile"));
    const QString data = home.filePath(QStringLiteral("data"));
    QDir().mkpath(profile);
    QDir().mkpath(data);
    const QString bookmarksFile = profile + QStringLiteral("/Bookmarks");
    const QString places = profile + QStringLiteral("/places.sqlite");
    if (std::strcmp(which, "chromium-30000") == 0) {
        testsupport::writeFile(bookmarksFile, chromiumWithFolder(QByteArray(30000, 'f')));
    } else if (std::strcmp(which, "chromium-1mib") == 0) {
        testsupport::writeFile(bookmarksFile, chromiumWithFolder(QByteArray(1 << 20, 'f')));
    } else if (std::strcmp(which, "firefox-deep") == 0) {
        firefoxDeep(places);
    } else if (std::strcmp(which, "firefox-one-address") == 0 ||
               std::strcmp(which, "import-one-address") == 0) {
        firefoxOneAddress(places, 200000);
    } else if (std::strcmp(which, "firefox-sparse-log") == 0) {
        testsupport::PlacesFixture sample(places);
        testsupport::fillSamplePlaces(sample);
        sample.close();
        QFile log(places + QStringLiteral("-wal"));
        if (!log.open(QIODevice::WriteOnly) || !log.resize(qint64(3) << 30))
            qFatal("cannot make the log");
    } else {
        std::fprintf(stderr,
                     "usage: bench_hostilebrowsers chromium-30000 | chromium-1mib | firefox-deep "
                     "| firefox-one-address | import-one-address | firefox-sparse-log\n");
        return 2;
    }
    std::printf("%s: profile %lld bytes\n", which,
                static_cast<long long>(fileSize(bookmarksFile) + fileSize(places)));
    if (std::strcmp(which, "import-one-address") == 0)
        import(places, data);
    else
        showFavorites(profile, home.path(), data);
    return 0;
}
