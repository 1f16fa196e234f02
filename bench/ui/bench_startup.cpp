// Start-up figures for an empty address book and books of 6,000, 100,000 and 1,000,000 nodes,
// side by side in one run. The books are generated into temporary folders for the run. The large
// books show the same first screen (the same first categories), so that what a larger book costs
// beyond a smaller one is loading, not painting.
//
// In this process: reading both files raw, loading them into a book (without destroying it),
// destroying the book, writing the bytes raw and saving the book; the minimum and the median over
// repeated runs. In a fresh process each time: the raw read and the load once more, as a user's
// first start meets them, and the time from exec to the side bar's first paint. The parent notes
// the monotonic clock just before it starts the child and passes it in the environment; the child
// subtracts it from its own clock, so that starting the process, loading Qt and connecting to the
// display count as well.
//
// The side bar runs on the real xcb platform: on the X server in DISPLAY, or without one on an
// Xvfb this program starts for itself. BENCH_PLATFORM=offscreen runs it off screen instead.
// Measures and prints only. `bench_startup --load-loop FOLDER` only loads the data files in FOLDER
// into a book and destroys it, 300 times, in this process, and prints the load's times (for a
// profiler, and to weigh a change to the load alone).

#include "BookGenerator.h"
#include "ResidentMemory.h"
#include "model/AddressBook.h"
#include "storage/DataFiles.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/Fonts.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace linkbar;
using testsupport::ScriptedMessageBoxes;

namespace {

const int kRuns = 11;     // in this process
const int kFreshRuns = 7; // fresh processes per book and figure
const char kLaunchVariable[] = "LINKBAR_BENCH_LAUNCH_NS";

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Sample
{
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double min() const
    {
        return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
    }
    double median() const
    {
        if (values.empty())
            return 0.0;
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const size_t m = v.size() / 2;
        return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
    }
};

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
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

struct Book
{
    Book(const char* bookName, int categoryCount, int entryCount)
        : name(bookName), categories(categoryCount), entries(entryCount)
    {
    }
    const char* name;
    int categories;
    int entries;
    QTemporaryDir folder;
    int nodes = 0;
    qint64 bytes = 0;
    QByteArray tree, addresses;
    Sample rawRead, load, teardown, rawWrite, save;
    Sample freshRaw, freshLoad, freshTeardown, freshGrowthKiB;
    Sample firstPaint, created, appReady;
    Sample residentKiB;
};

void readRaw(const QString& folder)
{
    for (const char* name : {storage::kTreeFileName, storage::kAddressFileName}) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        volatile qsizetype n = file.readAll().size();
        (void)n;
    }
}

void measureInProcess(Book& b)
{
    const QString folder = b.folder.path();
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        readRaw(folder);
        b.rawRead.add(msSince(timer));

        auto book = std::make_unique<AddressBook>();
        timer.restart();
        (void)storage::LoadAddressBook(*book, folder);
        b.load.add(msSince(timer));
        timer.restart();
        book.reset();
        b.teardown.add(msSince(timer));
    }

    AddressBook book;
    (void)storage::LoadAddressBook(book, folder);
    QTemporaryDir out;
    for (int i = 0; i < kRuns; ++i) {
        // Raw writing goes through QSaveFile as well, so both pay for the same flush to disk.
        QElapsedTimer timer;
        timer.start();
        for (const auto& [name, bytes] : {std::pair{storage::kTreeFileName, &b.tree},
                                          std::pair{storage::kAddressFileName, &b.addresses}}) {
            QSaveFile file(out.filePath(QString::fromLatin1(name)));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(*bytes);
                (void)file.commit();
            }
        }
        b.rawWrite.add(msSince(timer));
        timer.restart();
        (void)storage::SaveAddressBook(book, out.path());
        b.save.add(msSince(timer));
    }
}

// Runs this program again with the arguments and returns the numbers it prints.
std::vector<double> runChild(const QStringList& arguments, const QProcessEnvironment& base)
{
    QProcess child;
    QProcessEnvironment env = base;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(arguments);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    env.insert(QString::fromLatin1(kLaunchVariable), QString::number(monotonicNs()));
    child.setProcessEnvironment(env);
    child.start();
    child.waitForFinished(120000);
    std::vector<double> numbers;
    for (const QByteArray& part : child.readAllStandardOutput().simplified().split(' ')) {
        bool ok = false;
        const double v = part.toDouble(&ok);
        if (ok)
            numbers.push_back(v);
    }
    return numbers;
}

void measureFresh(std::vector<Book*>& books, const QString& favorites,
                  const QProcessEnvironment& env)
{
    // The books take turns, so that whatever else the machine does falls on all of them alike.
    for (int i = 0; i < kFreshRuns; ++i) {
        for (Book* b : books) {
            const QString folder = b->folder.path();
            std::vector<double> v = runChild({QStringLiteral("--raw"), folder}, env);
            if (v.size() == 1)
                b->freshRaw.add(v[0]);
            v = runChild({QStringLiteral("--load"), folder}, env);
            if (v.size() == 3) {
                b->freshLoad.add(v[0]);
                b->freshTeardown.add(v[1]);
                b->freshGrowthKiB.add(v[2]);
            }
            v = runChild({QStringLiteral("--start"), folder, favorites}, env);
            if (v.size() == 4) {
                b->appReady.add(v[0]);
                b->created.add(v[1]);
                b->firstPaint.add(v[2]);
                b->residentKiB.add(v[3]);
            }
        }
    }
}

// Milliseconds since the parent started this process.
double sinceLaunch()
{
    const qint64 launched = qEnvironmentVariable(kLaunchVariable).toLongLong();
    return double(monotonicNs() - launched) / 1e6;
}

int rawOnce(const char* folder)
{
    QElapsedTimer timer;
    timer.start();
    readRaw(QString::fromLocal8Bit(folder));
    std::printf("%.3f\n", msSince(timer));
    return 0;
}

int loadOnce(const char* folder)
{
    const qint64 before = bench::residentKiB();
    auto book = std::make_unique<AddressBook>();
    QElapsedTimer timer;
    timer.start();
    (void)storage::LoadAddressBook(*book, QString::fromLocal8Bit(folder));
    const double load = msSince(timer);
    const qint64 after = bench::residentKiB();
    timer.restart();
    book.reset();
    std::printf("%.3f %.3f %lld\n", load, msSince(timer), after - before);
    return 0;
}

// The child: start the side bar on a folder and print the milliseconds from exec to the
// application's construction, to the side bar's (which loads both files), to the first paint of
// the tree, and the resident memory then.
int startOnce(int argc, char** argv)
{
    QApplication app(argc, argv);
    ui::installFontSubstitutions();
    const double appReady = sinceLaunch();
    ScriptedMessageBoxes boxes;
    ui::SideBarServices services;
    services.dataFolder = QString::fromLocal8Bit(argv[2]);
    services.favoritesFolder = QString::fromLocal8Bit(argv[3]);
    services.messageBoxes = &boxes;
    auto bar = std::make_unique<ui::Tlinkbarfrm>(services);
    const double created = sinceLaunch();
    PaintWatch watch;
    bar->TreeView1->viewport()->installEventFilter(&watch);
    bar->show();
    QElapsedTimer timer;
    timer.start();
    while (!watch.painted && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double painted = sinceLaunch();
    std::printf("%.3f %.3f %.3f %lld\n", appReady, created, painted, bench::residentKiB());
    bar->TreeView1->viewport()->removeEventFilter(&watch);
    return 0;
}

// An X server of our own, when there is no display: Xvfb picks a free display number and tells
// it on a pipe.
std::optional<QString> startXvfb(QProcess& xvfb)
{
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(10000))
        return std::nullopt;
    QByteArray number;
    while (!number.contains('\n') && xvfb.waitForReadyRead(10000))
        number += xvfb.readAllStandardOutput();
    number = number.trimmed();
    if (number.isEmpty())
        return std::nullopt;
    return QStringLiteral(":") + QString::fromLatin1(number);
}

void printRow(const char* what, const std::vector<Book*>& books, Sample Book::*sample,
              double scale = 1.0, const char* unit = "ms")
{
    std::printf("%-30s", what);
    for (const Book* b : books)
        std::printf(" %9.2f /%9.2f", (b->*sample).min() * scale, (b->*sample).median() * scale);
    std::printf("  %s\n", unit);
}

void printGoal(const char* what, double value, double goal)
{
    std::printf("  %-52s %6.2f  (goal <= %.2f: %s)\n", what, value, goal,
                value <= goal ? "met" : "NOT met");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--raw") == 0)
        return rawOnce(argv[2]);
    if (argc == 3 && qstrcmp(argv[1], "--load") == 0)
        return loadOnce(argv[2]);
    if (argc == 3 && qstrcmp(argv[1], "--load-loop") == 0) {
        Sample load;
        for (int i = 0; i < 300; ++i) {
            AddressBook book;
            QElapsedTimer timer;
            timer.start();
            (void)storage::LoadAddressBook(book, QString::fromLocal8Bit(argv[2]));
            load.add(msSince(timer));
        }
        std::printf("load: min %.3f ms, median %.3f ms\n", load.min(), load.median());
        return 0;
    }
    if (argc == 4 && qstrcmp(argv[1], "--start") == 0)
        return startOnce(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir favorites; // empty: the Favorites category adds one node

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QProcess xvfb;
    QString platform = qEnvironmentVariable("BENCH_PLATFORM", QStringLiteral("xcb"));
    if (platform == QStringLiteral("xcb") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        const std::optional<QString> display = startXvfb(xvfb);
        if (!display) {
            std::fprintf(stderr, "No DISPLAY and Xvfb did not start\n");
            return 1;
        }
        env.insert(QStringLiteral("DISPLAY"), *display);
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QTemporaryDir runtime; // private to this user, as Qt wants it
    if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    Book empty("empty book", 0, 0);
    Book mid("6,000 nodes", 60, 99);
    Book large("100,000 nodes", 1000, 99);
    Book huge("1,000,000 nodes", 10000, 99);
    std::vector<Book*> books{&empty, &mid, &large, &huge};
    // BENCH_STARTUP_BOOKS=3 leaves the 1,000,000-node book out, for a quicker run.
    if (const int n = qEnvironmentVariableIntValue("BENCH_STARTUP_BOOKS"); n > 0)
        books.resize(std::min(books.size(), size_t(n)));
    for (Book* b : books) {
        bench::BookGenerator generator(b->categories, b->entries);
        generator.writeTo(b->folder.path());
        b->nodes = generator.nodeCount();
        b->tree = generator.treeFile();
        b->addresses = generator.addressFile();
        b->bytes = b->tree.size() + b->addresses.size();
    }
    for (Book* b : books)
        measureInProcess(*b);
    measureFresh(books, favorites.path(), env);

    std::printf("platform %s%s%s; %d runs in this process, %d fresh processes per figure\n",
                qPrintable(platform), env.contains(QStringLiteral("DISPLAY")) ? " on " : "",
                qPrintable(env.value(QStringLiteral("DISPLAY"))), kRuns, kFreshRuns);
    std::printf("%-30s", "min / median");
    for (const Book* b : books)
        std::printf(" %20s", b->name);
    std::printf("\n%-30s", "nodes");
    for (const Book* b : books)
        std::printf(" %20d", b->nodes);
    std::printf("\n%-30s", "bytes of both files");
    for (const Book* b : books)
        std::printf(" %20lld", b->bytes);
    std::printf("\nin this process\n");
    printRow("  raw read of both files", books, &Book::rawRead);
    printRow("  load", books, &Book::load);
    printRow("  teardown", books, &Book::teardown);
    printRow("  raw write (QSaveFile)", books, &Book::rawWrite);
    printRow("  save", books, &Book::save);
    std::printf("fresh process each time\n");
    printRow("  raw read of both files", books, &Book::freshRaw);
    printRow("  load", books, &Book::freshLoad);
    printRow("  teardown", books, &Book::freshTeardown);
    printRow("  memory growth of the load", books, &Book::freshGrowthKiB, 1.0 / 1024, "MiB");
    printRow("  exec to QApplication", books, &Book::appReady);
    printRow("  exec to side bar (loaded)", books, &Book::created);
    printRow("  exec to first paint", books, &Book::firstPaint);
    printRow("  resident at first paint", books, &Book::residentKiB, 1.0 / 1024, "MiB");

    std::printf("\nratios for 100,000 nodes (medians; min in brackets)\n");
    auto ratio = [](const Sample& a, const Sample& b) {
        return b.median() > 0 ? a.median() / b.median() : 0.0;
    };
    auto minRatio = [](const Sample& a, const Sample& b) {
        return b.min() > 0 ? a.min() / b.min() : 0.0;
    };
    printGoal("load / raw read, in this process", ratio(large.load, large.rawRead), 5.0);
    std::printf("    (min %.2f)\n", minRatio(large.load, large.rawRead));
    printGoal("load / raw read, fresh process", ratio(large.freshLoad, large.freshRaw), 2.0);
    std::printf("    (min %.2f)\n", minRatio(large.freshLoad, large.freshRaw));
    printGoal("first paint / empty book's, from exec", ratio(large.firstPaint, empty.firstPaint),
              1.1);
    std::printf("    (min %.2f; 6,000 nodes / empty %.2f)\n",
                minRatio(large.firstPaint, empty.firstPaint),
                ratio(mid.firstPaint, empty.firstPaint));
    // Memory: what a load adds beyond the empty book's load, per node, against the files' bytes
    // per node (medians of the fresh processes).
    auto perNode = [&empty](const Book& b) {
        return b.nodes > 0 ? (b.freshGrowthKiB.median() - empty.freshGrowthKiB.median()) * 1024 /
                                 double(b.nodes)
                           : 0.0;
    };
    const double largeFileBytes = double(large.bytes) / large.nodes;
    std::printf("  memory per node: %.1f bytes; the files hold %.1f bytes per node\n",
                perNode(large), largeFileBytes);
    printGoal("memory per node / the files' bytes per node", perNode(large) / largeFileBytes, 1.5);
    const double growthMiB = (large.residentKiB.median() - empty.residentKiB.median()) / 1024;
    printGoal("resident growth at first paint over empty, MiB", growthMiB, 15 * 1e6 / 1048576.0);
    printGoal("save / raw write", ratio(large.save, large.rawWrite), 2.0);
    std::printf("    (min %.2f)\n", minRatio(large.save, large.rawWrite));

    if (books.size() > 3) {
        std::printf("\nratios for 1,000,000 nodes (medians; min in brackets)\n");
        printGoal("first paint / empty book's, from exec", ratio(huge.firstPaint, empty.firstPaint),
                  1.3);
        std::printf("    (min %.2f)\n", minRatio(huge.firstPaint, empty.firstPaint));
        printGoal("load / raw read, in this process", ratio(huge.load, huge.rawRead), 5.0);
        std::printf("    (min %.2f)\n", minRatio(huge.load, huge.rawRead));
        const double hugeFileBytes = double(huge.bytes) / huge.nodes;
        std::printf("  memory per node: %.1f bytes; the files hold %.1f bytes per node\n",
                    perNode(huge), hugeFileBytes);
        printGoal("memory per node / the files' bytes per node", perNode(huge) / hugeFileBytes,
                  1.5);
    }

    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
    return 0;
}
