// Kills a saving process at a random moment, again and again, and after each kill starts as the
// program does: the pair on disk must be the old book or the new one, never one file of each.
// Prints the figures; exits with 1 when a pair was torn or something was left behind.
//
// Usage: bench_killsave [kills] (200 by default). The book has 100,000 nodes.

#include "BookGenerator.h"
#include "model/AddressBook.h"
#include "storage/DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

using namespace linkbar;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Child: loads the book of `source` and saves it into `target`, saying when the save begins.
int saveChild(const QString& source, const QString& target)
{
    AddressBook book;
    if (!storage::LoadAddressBook(book, source).ok())
        return 2;
    std::fputs("saving\n", stdout);
    std::fflush(stdout);
    return storage::SaveAddressBook(book, target).ok() ? 0 : 3;
}

// Starts a child that saves `source` into `target`; returns once its save has begun.
bool startSave(QProcess& child, const QString& source, const QString& target)
{
    child.start(QCoreApplication::applicationFilePath(), {"--save", source, target});
    if (!child.waitForStarted(10000))
        return false;
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(30000))
            return false;
    }
    return child.readLine() == "saving\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == "--save")
        return saveChild(args.at(2), args.at(3));
    const int kills = args.size() > 1 ? args.at(1).toInt() : 200;

    // Two books of 100,000 nodes with different bytes.
    const bench::BookGenerator books[2] = {bench::BookGenerator(1000, 99),
                                           bench::BookGenerator(1250, 79)};
    QTemporaryDir sources[2];
    QTemporaryDir target;
    for (int i = 0; i < 2; ++i) {
        if (!books[i].writeTo(sources[i].path()))
            qFatal("cannot write the generated books");
    }
    if (!books[0].writeTo(target.path()))
        qFatal("cannot write the first book");
    int onDisk = 0;

    // How long a whole save takes: the kills fall anywhere within it.
    QElapsedTimer timer;
    double saveMs = 0;
    for (int i = 0; i < 3; ++i) {
        QProcess child;
        if (!startSave(child, sources[1 - onDisk].path(), target.path()))
            qFatal("the saving child did not start");
        timer.start();
        child.waitForFinished(60000);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        saveMs = i == 0 ? ms : std::min(saveMs, ms);
        onDisk = 1 - onDisk;
    }

    QRandomGenerator random(20261215);
    int torn = 0, leftOvers = 0, stayedOld = 0, becameNew = 0, finished = 0, failedLoads = 0;
    for (int k = 0; k < kills; ++k) {
        const int next = 1 - onDisk;
        QProcess child;
        if (!startSave(child, sources[next].path(), target.path()))
            qFatal("the saving child did not start");
        // Anywhere from the start of the save to a little past its usual end.
        QThread::usleep(random.bounded(quint32(saveMs * 1200) + 1));
        if (child.waitForFinished(0))
            ++finished;
        child.kill();
        child.waitForFinished(10000);

        // The next start: recovery, then the load.
        AddressBook book;
        storage::LoadReport report;
        if (!storage::LoadAddressBook(book, target.path(), &report).ok() || !report.whole)
            ++failedLoads;
        const QByteArray tree = readAll(QDir(target.path()).filePath(storage::kTreeFileName));
        const QByteArray addresses =
            readAll(QDir(target.path()).filePath(storage::kAddressFileName));
        int found = -1;
        for (int b = 0; b < 2; ++b) {
            if (tree == books[b].treeFile() && addresses == books[b].addressFile())
                found = b;
        }
        if (found < 0) {
            ++torn;
            // Start again from a known pair.
            books[onDisk].writeTo(target.path());
        } else {
            (found == onDisk ? stayedOld : becameNew) += 1;
            onDisk = found;
        }
        if (QDir(target.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .size() != 2)
            ++leftOvers;
    }

    std::printf("book: %d nodes, %lld + %lld bytes; a whole save takes %.1f ms\n",
                books[0].nodeCount(), static_cast<long long>(books[0].treeFile().size()),
                static_cast<long long>(books[0].addressFile().size()), saveMs);
    std::printf("kills: %d (saves already finished when killed: %d)\n", kills, finished);
    std::printf("after the next start: entirely old %d, entirely new %d, torn %d\n", stayedOld,
                becameNew, torn);
    std::printf("loads not whole: %d; starts with files left beside the pair: %d\n", failedLoads,
                leftOvers);
    return torn == 0 && leftOvers == 0 && failedLoads == 0 ? 0 : 1;
}
