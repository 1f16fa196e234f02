// Loads and saves a large generated address book and an empty one, next to reading and writing
// the same bytes raw, and prints the figures. Measures only; checks nothing.

#include "BookGenerator.h"
#include "ResidentMemory.h"
#include "RunTimes.h"
#include "model/AddressBook.h"
#include "storage/DataFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace linkbar;

namespace {

const int kRuns = 9;

// The best of several runs, in milliseconds: other work on the machine only ever adds time. What a
// run leaves behind is cleaned up between runs, outside the timing.
double bestMs(const std::function<void()>& work, const std::function<void()>& cleanUp = {})
{
    return bench::runTimesMs(kRuns, work, {}, cleanUp).front();
}

QString pathIn(const QString& folder, const char* name)
{
    return folder + '/' + QString::fromLatin1(name);
}

void rawRead(const QString& folder)
{
    for (const char* name : {storage::kTreeFileName, storage::kAddressFileName}) {
        QFile f(pathIn(folder, name));
        if (!f.open(QIODevice::ReadOnly) || (f.readAll(), f.error() != QFileDevice::NoError))
            qFatal("raw read failed");
    }
}

void rawWrite(const QString& folder, const bench::BookGenerator& book, bool safe)
{
    const std::pair<const char*, const QByteArray*> files[] = {
        {storage::kTreeFileName, &book.treeFile()},
        {storage::kAddressFileName, &book.addressFile()}};
    for (const auto& [name, bytes] : files) {
        if (safe) {
            QSaveFile f(pathIn(folder, name));
            if (!f.open(QIODevice::WriteOnly) || f.write(*bytes) != bytes->size() || !f.commit())
                qFatal("raw write failed");
        } else {
            QFile f(pathIn(folder, name));
            if (!f.open(QIODevice::WriteOnly) || f.write(*bytes) != bytes->size() || !f.flush())
                qFatal("raw write failed");
        }
    }
}

struct Row
{
    const char* name;
    std::unique_ptr<bench::BookGenerator> book;
    QTemporaryDir source; // the generated files
    QTemporaryDir target; // where saves and raw writes go
    qint64 bytes = 0;
    qint64 rssGrowth = -1;
    double load = 0, rawReadMs = 0, save = 0, rawWriteMs = 0, rawSafeWriteMs = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    std::vector<std::unique_ptr<Row>> rows;
    for (auto [name, categories, entries] :
         {std::tuple("100,000 nodes", 1000, 99), std::tuple("empty", 0, 0)}) {
        auto row = std::make_unique<Row>();
        row->name = name;
        row->book = std::make_unique<bench::BookGenerator>(categories, entries);
        row->bytes = row->book->treeFile().size() + row->book->addressFile().size();
        if (!row->book->writeTo(row->source.path()))
            qFatal("cannot write the generated book");
        rows.push_back(std::move(row));
    }

    // Memory first, before the timing runs have grown the heap.
    for (auto& row : rows) {
        const qint64 before = bench::residentKiB();
        auto book = std::make_unique<AddressBook>();
        if (!storage::LoadAddressBook(*book, row->source.path()).ok())
            qFatal("load failed");
        row->rssGrowth = before < 0 ? -1 : bench::residentKiB() - before;
    }

    for (auto& row : rows) {
        const QString from = row->source.path();
        const QString to = row->target.path();
        rawRead(from); // warm the file cache
        row->rawReadMs = bestMs([&] { rawRead(from); });
        // Each run loads into a new book, torn down after the timing.
        std::unique_ptr<AddressBook> book;
        row->load = bestMs(
            [&] {
                book = std::make_unique<AddressBook>();
                if (!storage::LoadAddressBook(*book, from).ok())
                    qFatal("load failed");
            },
            [&] { book.reset(); });
        AddressBook loaded;
        if (!storage::LoadAddressBook(loaded, from).ok())
            qFatal("load failed");
        row->save = bestMs([&] {
            if (!storage::SaveAddressBook(loaded, to).ok())
                qFatal("save failed");
        });
        row->rawWriteMs = bestMs([&] { rawWrite(to, *row->book, false); });
        row->rawSafeWriteMs = bestMs([&] { rawWrite(to, *row->book, true); });
    }

    // Each time is the best of kRuns runs.
    std::printf("%-14s %8s %10s | %9s %9s %6s | %9s %9s %6s %12s %6s | %11s\n", "book", "nodes",
                "bytes", "load ms", "read ms", "ratio", "save ms", "write ms", "ratio",
                "safe wr. ms", "ratio", "RSS +KiB");
    for (const auto& row : rows) {
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf(
            "%-14s %8d %10lld | %9.3f %9.3f %6.2f | %9.3f %9.3f %6.2f %12.3f %6.2f | %11lld\n",
            row->name, row->book->nodeCount(), static_cast<long long>(row->bytes), row->load,
            row->rawReadMs, ratio(row->load, row->rawReadMs), row->save, row->rawWriteMs,
            ratio(row->save, row->rawWriteMs), row->rawSafeWriteMs,
            ratio(row->save, row->rawSafeWriteMs), static_cast<long long>(row->rssGrowth));
    }
    std::printf("read/write ms: both files' bytes read or written raw with QFile; safe wr.: the "
                "same bytes through a temporary file and rename, as the save does.\n");
    return 0;
}
