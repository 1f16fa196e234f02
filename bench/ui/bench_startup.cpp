// Start-up figures for a large address book and an empty one, side by side in one run: loading
// and saving next to reading and writing the same bytes raw, and, from a fresh process each
// time, the time from the program's start to the side bar's first paint and the resident memory
// at that moment. Measures and prints only. Runs without a screen (offscreen) unless
// QT_QPA_PLATFORM says otherwise.

#include "BookGenerator.h"
#include "ResidentMemory.h"
#include "model/AddressBook.h"
#include "storage/DataFiles.h"
#include "support/FixtureBook.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/Fonts.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace linkbar;
using testsupport::require;
using testsupport::ScriptedMessageBoxes;

namespace {

const int kRuns = 5;

double bestMs(const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

// Notes the first paint of the tree.
class PaintWatch : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

struct Figures
{
    int nodes = 0;
    qint64 bytes = 0;
    double rawRead = 0, load = 0, rawWrite = 0, save = 0, firstPaint = 0;
    qint64 memoryKiB = 0; // resident at the first paint
};

// From creating the side bar (which loads both files) to the first paint of its tree.
double startSideBar(const QString& folder, std::unique_ptr<ui::Tlinkbarfrm>& bar,
                    ScriptedMessageBoxes& boxes, const QString& favorites)
{
    QElapsedTimer timer;
    timer.start();
    ui::SideBarServices services;
    services.programFolder = folder;
    services.favoritesFolder = favorites;
    services.messageBoxes = &boxes;
    bar = std::make_unique<ui::Tlinkbarfrm>(services);
    const double created = double(timer.nsecsElapsed()) / 1e6;
    PaintWatch watch;
    bar->TreeView1->viewport()->installEventFilter(&watch);
    bar->show();
    while (!watch.painted && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (qEnvironmentVariableIsSet("BENCH_PHASES"))
        std::fprintf(stderr, "created (loaded) after %.1f ms, painted after %.1f ms\n", created,
                     ms);
    bar->TreeView1->viewport()->removeEventFilter(&watch);
    return ms;
}

Figures measure(int categories, int entries, const QString& favorites)
{
    Figures f;
    QTemporaryDir folder;
    bench::BookGenerator generator(categories, entries);
    if (!generator.writeTo(folder.path()))
        qFatal("cannot write the generated book");
    f.nodes = generator.nodeCount();
    f.bytes = generator.treeFile().size() + generator.addressFile().size();
    const QString treePath = folder.filePath(QString::fromLatin1(storage::kTreeFileName));
    const QString addressPath = folder.filePath(QString::fromLatin1(storage::kAddressFileName));

    f.rawRead = bestMs([&] {
        for (const QString& path : {treePath, addressPath}) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            volatile qsizetype n = file.readAll().size();
            (void)n;
        }
    });
    f.load = bestMs([&] {
        AddressBook book;
        require(storage::LoadAddressBook(book, folder.path()));
    });

    AddressBook book;
    require(storage::LoadAddressBook(book, folder.path()));
    QTemporaryDir out;
    // Raw writing goes through QSaveFile as well, so both pay for the same flush to disk.
    f.rawWrite = bestMs([&] {
        for (const auto& [name, bytes] :
             {std::pair{storage::kTreeFileName, &generator.treeFile()},
              std::pair{storage::kAddressFileName, &generator.addressFile()}}) {
            QSaveFile file(out.filePath(QString::fromLatin1(name)));
            file.open(QIODevice::WriteOnly);
            file.write(*bytes);
            file.commit();
        }
    });
    f.save = bestMs([&] { require(storage::SaveAddressBook(book, out.path())); });

    // A fresh process for each start, as a user starts the program; the best of three.
    f.firstPaint = 1e300;
    f.memoryKiB = 0;
    for (int i = 0; i < 3; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--start"), folder.path(), favorites});
        child.waitForFinished(120000);
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() == 2) {
            f.firstPaint = std::min(f.firstPaint, parts[0].toDouble());
            f.memoryKiB = std::max(f.memoryKiB, parts[1].toLongLong());
        }
    }
    return f;
}

// The child: start the side bar on `folder` and print the milliseconds from the start of the
// process to the first paint of the tree, and the resident memory then.
int startOnce(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    ui::installFontSubstitutions();
    ScriptedMessageBoxes boxes;
    std::unique_ptr<ui::Tlinkbarfrm> bar;
    startSideBar(QString::fromLocal8Bit(argv[2]), bar, boxes, QString::fromLocal8Bit(argv[3]));
    std::printf("%.3f %lld\n", double(sinceStart.nsecsElapsed()) / 1e6, bench::residentKiB());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && qstrcmp(argv[1], "--start") == 0)
        return startOnce(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir favorites; // empty: the Favorites category adds one node

    const Figures empty = measure(0, 0, favorites.path());
    const Figures large = measure(1000, 99, favorites.path());

    std::printf("%-28s %14s %14s %10s\n", "", "empty book", "100,000 nodes", "ratio");
    auto row = [](const char* what, double a, double b) {
        std::printf("%-28s %11.2f ms %11.2f ms %9.2fx\n", what, a, b, a > 0 ? b / a : 0.0);
    };
    std::printf("%-28s %14d %14d\n", "nodes", empty.nodes, large.nodes);
    std::printf("%-28s %14lld %14lld\n", "bytes of both files", empty.bytes, large.bytes);
    row("raw read of both files", empty.rawRead, large.rawRead);
    row("load", empty.load, large.load);
    row("raw write (QSaveFile)", empty.rawWrite, large.rawWrite);
    row("save", empty.save, large.save);
    row("start to first paint", empty.firstPaint, large.firstPaint);
    std::printf("%-28s %10lld KiB %10lld KiB %+9.1f MiB\n", "resident at first paint",
                empty.memoryKiB, large.memoryKiB,
                double(large.memoryKiB - empty.memoryKiB) / 1024.0);
    std::printf("\nload / raw read: %.1fx   save / raw write: %.1fx   "
                "first paint large / empty: %.2fx\n",
                large.rawRead > 0 ? large.load / large.rawRead : 0.0,
                large.rawWrite > 0 ? large.save / large.rawWrite : 0.0,
                empty.firstPaint > 0 ? large.firstPaint / empty.firstPaint : 0.0);
    return 0;
}
