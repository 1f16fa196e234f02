// Times a Favorites refresh (collecting the folders and rebuilding the category) on a large
// Favorites tree beside a large address book, and, over the same tree, the system's `find`
// listing every file. Prints the figures; checks nothing.

#include "favorites/FavoritesCategory.h"
#include "favorites/FolderTree.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace linkbar;

namespace {

const int kFolders = 500; // the Favorites folder included
const int kFilesPerFolder = 20;
const int kBookCategories = 1000;
const int kBookEntriesPerCategory = 99; // 100,000 nodes with the categories

// A tree twenty folders wide at every level; folder 0 is the Favorites folder itself.
bool makeFavorites(const QString& root)
{
    std::vector<QString> paths(kFolders);
    paths[0] = root;
    for (int i = 1; i < kFolders; ++i)
        paths[size_t(i)] = paths[size_t((i - 1) / 20)] + QStringLiteral("/文件夹 %1").arg(i);
    for (const QString& folder : paths) {
        if (!QDir().mkpath(folder))
            return false;
        for (int f = 0; f < kFilesPerFolder; ++f) {
            QFile file(
                QStringLiteral("%1/Site %2 新闻.url").arg(folder).arg(f, 2, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly))
                return false;
        }
    }
    return true;
}

// The book is built in step, so no add can fail; one that did would make the figures meaningless.
void fillBook(AddressBook& book)
{
    for (int c = 0; c < kBookCategories; ++c) {
        const AddressBook::AddResult category =
            book.AddCategory("Category " + QByteArray::number(c));
        if (!category.status.ok())
            qFatal("cannot build the book: %s", qPrintable(category.status.message()));
        for (int e = 0; e < kBookEntriesPerCategory; ++e) {
            const AddressBook::AddResult entry =
                book.AddEntry(category.node, "Entry " + QByteArray::number(e),
                              "http://example.com/" + QByteArray::number(c * 1000 + e));
            if (!entry.status.ok())
                qFatal("cannot build the book: %s", qPrintable(entry.status.message()));
        }
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = 7;

    QTemporaryDir temp;
    const QString root = temp.filePath(QStringLiteral("Favorites"));
    if (!temp.isValid() || !makeFavorites(root)) {
        std::fprintf(stderr, "cannot make the Favorites tree in %s\n", qPrintable(temp.path()));
        return 1;
    }
    AddressBook book;
    fillBook(book);
    std::printf("Favorites: %d files in %d folders; address book: %d other nodes\n",
                kFolders * kFilesPerFolder, kFolders, book.nodeCount());

    std::vector<double> collectMs, rebuildMs, refreshMs, findMs;
    int entries = 0;
    qsizetype found = 0;
    for (int run = 0; run <= runs; ++run) { // run 0 warms the caches and is not counted
        QElapsedTimer timer;
        timer.start();
        const QStringList folders = favorites::CollectFavoritesFolders(root);
        const qint64 collected = timer.nsecsElapsed();
        favorites::RebuildFavoritesCategory(book, folders);
        const qint64 rebuilt = timer.nsecsElapsed();
        entries = book.category(0)->childCount();

        QProcess find;
        timer.restart();
        find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f")});
        find.waitForFinished(-1);
        const QByteArray listing = find.readAllStandardOutput();
        const qint64 listed = timer.nsecsElapsed();
        found = listing.count('\n');

        if (run > 0) {
            collectMs.push_back(static_cast<double>(collected) / 1e6);
            rebuildMs.push_back(static_cast<double>(rebuilt - collected) / 1e6);
            refreshMs.push_back(static_cast<double>(rebuilt) / 1e6);
            findMs.push_back(static_cast<double>(listed) / 1e6);
        }
    }

    std::printf("entries imported: %d, files found by find: %lld\n", entries,
                static_cast<long long>(found));
    std::printf("median of %d runs (ms): collect %.2f, rebuild %.2f, refresh %.2f, find %.2f\n",
                runs, median(collectMs), median(rebuildMs), median(refreshMs), median(findMs));
    std::printf("best of %d runs (ms):   refresh %.2f, find %.2f\n", runs,
                *std::min_element(refreshMs.begin(), refreshMs.end()),
                *std::min_element(findMs.begin(), findMs.end()));
    std::printf("refresh / find (medians): %.2f (goal: at most 3)\n",
                median(refreshMs) / median(findMs));
    return 0;
}
