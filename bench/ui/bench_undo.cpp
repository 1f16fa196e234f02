// Undo and redo of deleting a category of 1,000 entries from a book of 100,100 nodes (100
// categories of 1,000 entries): in the book alone, and in the side bar with its tree showing the
// book. Beside them, the plain delete and a load of the same book, and what the step holds.
// Measures and prints only. Runs without a screen (offscreen) unless QT_QPA_PLATFORM says
// otherwise.

#include "BookGenerator.h"
#include "Offscreen.h"
#include "model/AddressBook.h"
#include "model/Node.h"
#include "model/UndoStack.h"
#include "storage/DataFiles.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace linkbar;
using testsupport::ScriptedMessageBoxes;

namespace {

constexpr int kCategories = 100;
constexpr int kEntries = 1000;
constexpr int kRuns = 11;

double msOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char* what, double ms)
{
    std::printf("%-62s %10.3f ms\n", what, ms);
    std::fflush(stdout);
}

void loadOrDie(AddressBook& book, const QString& folder)
{
    if (!storage::LoadAddressBook(book, folder))
        qFatal("cannot load the generated book");
}

// The middle category of the book, by its row.
constexpr int kRow = kCategories / 2;

void inTheBook(const QString& folder)
{
    AddressBook book;
    double loadMs = msOf([&] { loadOrDie(book, folder); });
    std::printf("book: %d nodes, category %d holds %d entries\n", book.nodeCount(), kRow,
                book.category(kRow)->childCount());

    std::vector<double> plain;
    std::vector<double> done;
    std::vector<double> undone;
    std::vector<double> redone;
    for (int run = 0; run < kRuns; ++run) {
        AddressBook b;
        loadOrDie(b, folder);
        plain.push_back(msOf([&] { b.DeleteNode(b.category(kRow)); }));
    }
    AddressBook::Subtree held;
    {
        AddressBook b;
        loadOrDie(b, folder);
        held = b.takeNode(b.category(kRow));
    }
    UndoStack stack(book);
    const QString what = QStringLiteral("删除");
    for (int run = 0; run < kRuns; ++run) {
        done.push_back(msOf([&] { stack.DeleteNode(book.category(kRow), what); }));
        undone.push_back(msOf([&] { stack.undo(); }));
        redone.push_back(msOf([&] { stack.redo(); }));
        stack.undo();
    }
    report("load the book (for scale)", loadMs);
    report("delete the category, plain DeleteNode", median(plain));
    report("delete the category as an undo step", median(done));
    report("undo: put it back with its 1,000 entries and lines", median(undone));
    report("redo: take it out again", median(redone));
    // The texts and lines a step holds share their bytes with those the book held; what it adds
    // is one record per node and one per line.
    qint64 bytes = 0;
    for (const AddressBook::Subtree::Record& record : held.nodes)
        bytes += qint64(sizeof(record)) + record.text.size();
    for (const QByteArray& line : held.lines)
        bytes += qint64(sizeof(line)) + line.size();
    std::printf("%-62s %10lld bytes\n", "the step holds (records, and the texts' own bytes)",
                static_cast<long long>(bytes));
    std::printf(
        "%-62s %10lld bytes\n", "the whole book's data files, for scale",
        static_cast<long long>(bench::BookGenerator(kCategories, kEntries).treeFile().size() +
                               bench::BookGenerator(kCategories, kEntries).addressFile().size()));
}

void inTheSideBar(const QString& folder)
{
    QTemporaryDir favorites;
    ScriptedMessageBoxes boxes;
    ui::SideBarServices services;
    services.dataFolder = folder;
    services.favoritesFolder = favorites.path();
    services.messageBoxes = &boxes;
    ui::Tlinkbarfrm bar(services);
    bar.show();
    bar.grab();
    // After the Favorites category.
    const int row = kRow + 1;
    std::vector<double> done;
    std::vector<double> undone;
    std::vector<double> redone;
    for (int run = 0; run < kRuns; ++run) {
        bar.selectNode(bar.book().category(row));
        bar.grab();
        boxes.answers << ui::MessageBoxes::Answer::Yes;
        done.push_back(msOf([&] {
            bar.N2->trigger();
            bar.grab();
        }));
        undone.push_back(msOf([&] {
            bar.N14->trigger();
            bar.grab();
        }));
        redone.push_back(msOf([&] {
            bar.N15->trigger();
            bar.grab();
        }));
        bar.N14->trigger();
    }
    report("side bar: delete the selected category (Del, Yes) and paint", median(done));
    report("side bar: undo (Alt+Backspace), select it and paint", median(undone));
    report("side bar: redo (Ctrl+Y) and paint", median(redone));
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir program;
    if (!bench::BookGenerator(kCategories, kEntries).writeTo(program.path()))
        qFatal("cannot write the generated book");
    inTheBook(program.path());
    inTheSideBar(program.path());
    return 0;
}
