// What one write of the recovery file costs for a book of 100,000 nodes, beside a save of the
// same book: the part on the side bar's thread (taking the snapshot) and the part on the
// writer's thread (making the bytes, hashing, writing, waiting for the disk). Measures only;
// checks nothing.

#include "BookGenerator.h"
#include "RunTimes.h"
#include "model/AddressBook.h"
#include "storage/BackgroundRecovery.h"
#include "storage/BookSnapshot.h"
#include "storage/DataFiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

using namespace linkbar;

namespace {

const int kRuns = 9;

// Milliseconds: the best and the median of the runs.
struct Times
{
    double best = 0;
    double median = 0;
};

// What a run leaves behind is cleaned up between runs, outside the timing.
Times measure(const std::function<void()>& work, const std::function<void()>& cleanUp = {})
{
    const std::vector<double> times = bench::runTimesMs(kRuns, work, {}, cleanUp);
    return {times.front(), times[times.size() / 2]};
}

void print(const char* what, const Times& t, const Times& save)
{
    std::printf("  %-44s %8.2f ms (median %8.2f)  %6.1f %% of a save\n", what, t.best, t.median,
                100.0 * t.median / save.median);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::BookGenerator generated(1000, 99);
    QTemporaryDir data;
    QTemporaryDir state;
    if (!generated.writeTo(data.path()))
        qFatal("cannot write the generated book");
    AddressBook book;
    storage::LoadReport report;
    if (!storage::LoadAddressBook(book, data.path(), &report))
        qFatal("cannot load the generated book");
    std::printf("recovery write, %d nodes, %.1f MB of files, best / median of %d runs\n",
                book.nodeCount(),
                double(generated.treeFile().size() + generated.addressFile().size()) / 1e6, kRuns);

    const Times save = measure([&] {
        if (!storage::SaveAddressBook(book, data.path()))
            qFatal("save failed");
    });
    std::printf("  %-44s %8.2f ms (median %8.2f)\n", "save (both files, synced)", save.best,
                save.median);

    // The side bar's thread: all it does for a write.
    // As the side bar takes them: the snapshot of the write before has been let go, and its
    // memory is used again.
    storage::BookSnapshot snapshot;
    const Times taking = measure([&] { snapshot = storage::BookSnapshot::of(book); },
                                 [&] { snapshot = storage::BookSnapshot(); });
    print("snapshot, on the side bar's thread", taking, save);
    // Each in fresh memory: the first of a run, or when the memory went back to the system.
    std::vector<storage::BookSnapshot> kept;
    kept.reserve(kRuns);
    const Times fresh = measure([&] { kept.push_back(storage::BookSnapshot::of(book)); });
    kept.clear();
    print("  in fresh memory", fresh, save);
    snapshot = storage::BookSnapshot::of(book);

    // The writer's thread. The first write of a run also hashes the data files as loaded.
    const QString path = state.filePath(QStringLiteral("bench.recovery"));
    const Times first = measure([&] {
        storage::BackgroundRecovery::Base base;
        base.disk = report.disk;
        if (!storage::BackgroundRecovery::writeFile(path, data.path(), base, snapshot))
            qFatal("recovery write failed");
    });
    print("first write of a run, writer's thread", first, save);
    storage::BackgroundRecovery::Base base;
    base.disk = report.disk;
    if (!storage::BackgroundRecovery::writeFile(path, data.path(), base, snapshot))
        qFatal("recovery write failed");
    const Times later = measure([&] {
        if (!storage::BackgroundRecovery::writeFile(path, data.path(), base, snapshot))
            qFatal("recovery write failed");
    });
    print("each later write, writer's thread", later, save);
    const Times bytesOnly = measure([&] {
        const QByteArray tree = snapshot.treeFile();
        const QByteArray addresses = snapshot.addressFile();
        if (tree.isEmpty() || addresses.isEmpty())
            qFatal("no bytes");
    });
    print("  of it: making the files' bytes", bytesOnly, save);
    return 0;
}
