// The side bar with large address books: start-up, opening a category of many entries,
// scrolling, the refresh, and the tree model on a very deep tree. Measures and prints only.
// Runs without a screen (offscreen) unless QT_QPA_PLATFORM says otherwise.

#include "BookGenerator.h"
#include "Offscreen.h"
#include "ResidentMemory.h"
#include "model/AddressBook.h"
#include "model/Node.h"
#include "platform/StackLimit.h"
#include "support/FixtureBook.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/ImageLists.h"
#include "ui/TreeModel.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>
#include <functional>
#include <memory>

using namespace linkbar;
using testsupport::require;
using testsupport::ScriptedMessageBoxes;

namespace {

double msOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(const char* what, double ms)
{
    std::printf("%-62s %10.1f ms\n", what, ms);
    std::fflush(stdout);
}

struct SideBar
{
    QTemporaryDir program;
    QTemporaryDir favorites;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<ui::Tlinkbarfrm> bar;

    SideBar(int categories, int entries)
    {
        if (!bench::BookGenerator(categories, entries).writeTo(program.path()))
            qFatal("cannot write the generated book");
    }

    void start()
    {
        ui::SideBarServices services;
        services.dataFolder = program.path();
        services.favoritesFolder = favorites.path();
        services.messageBoxes = &boxes;
        bar = std::make_unique<ui::Tlinkbarfrm>(services);
        bar->show();
        bar->grab();
    }
};

void wideBook()
{
    SideBar s(1000, 99);
    const qint64 before = bench::residentKiB();
    report("start-up, 1,000 categories x 99 entries (100,000 nodes)", msOf([&] { s.start(); }));
    std::printf("%-62s %10lld KiB\n", "  resident memory added", bench::residentKiB() - before);
    report("refresh (F5) with 100,000 nodes", msOf([&] {
               s.bar->N12->trigger();
               s.bar->grab();
           }));
    Node* last = s.bar->book().category(s.bar->book().categoryCount() - 1);
    report("select the last category and paint", msOf([&] {
               s.bar->selectNode(last);
               s.bar->grab();
           }));
}

void tallCategory()
{
    SideBar s(1, 99999);
    s.start();
    Node* category = s.bar->book().category(1); // after the Favorites category
    report("open a category of 99,999 entries and paint", msOf([&] {
               s.bar->selectNode(category);
               s.bar->grab();
           }));
    QScrollBar* scroll = s.bar->TreeView1->verticalScrollBar();
    report("scroll to its end and paint", msOf([&] {
               scroll->setValue(scroll->maximum());
               s.bar->grab();
           }));
    report("select its last entry and paint", msOf([&] {
               s.bar->selectNode(category->child(category->childCount() - 1));
               s.bar->grab();
           }));
    report("add a category at the front (every row below moves) and paint", msOf([&] {
               require(s.bar->book().AddFirstCategory("x"));
               s.bar->grab();
           }));
}

void deepTree()
{
    constexpr int kDepth = 100000;
    AddressBook book;
    ui::TreeModel model(book, ui::ImageLists::treeImages());
    Node* node = book.appendNode(nullptr, "root");
    for (int i = 1; i < kDepth; ++i)
        node = book.appendNode(node, "n");
    QModelIndex leaf;
    report("model: index() 100,000 levels down", msOf([&] {
               QModelIndex i = model.index(0, 0);
               while (model.rowCount(i) > 0)
                   i = model.index(0, 0, i);
               leaf = i;
           }));
    report("model: parent() 100,000 levels up", msOf([&] {
               for (QModelIndex i = leaf; i.isValid(); i = i.parent()) {
               }
           }));
}

// The side bar showing the deepest node of a deep tree: the view opens every level above it.
// A tree file this deep would hold depth²/2 tabs, so the tree is built in memory. Every open
// level is a persistent index of the view, and the item model framework walks each of them to
// the top on every removal of rows, so the refresh grows with the square of the open depth:
// DEPTH (default 10,000) sets the depth.
void deepTreeInTheSideBar(int depth)
{
    QTemporaryDir program;
    QTemporaryDir favorites;
    ScriptedMessageBoxes boxes;
    ui::SideBarServices services;
    services.dataFolder = program.path();
    services.favoritesFolder = favorites.path();
    services.messageBoxes = &boxes;
    ui::Tlinkbarfrm bar(services);
    bar.show();
    AddressBook& book = bar.book();
    book.beginReset();
    Node* node = book.appendNode(nullptr, "n");
    for (int i = 1; i < depth; ++i)
        node = book.appendNode(node, "n");
    book.endReset();
    bar.grab();

    const QByteArray levels = QByteArray::number(depth);
    report(("select the deepest node of " + levels + " levels (opens them all), paint").constData(),
           msOf([&] {
               bar.selectNode(node);
               bar.grab();
           }));
    report(("refresh (F5) with " + levels + " levels open, paint").constData(), msOf([&] {
               bar.N12->trigger();
               bar.grab();
           }));
}

void manySiblings()
{
    constexpr int kSiblings = 100000;
    AddressBook book;
    ui::TreeModel model(book, ui::ImageLists::treeImages());
    Node* category = require(book.AddCategory("c"));
    std::vector<std::pair<QByteArray, QByteArray>> items(kSiblings, {"e", "http://e"});
    require(book.AddFirstEntries(category, items));
    Node* child = book.appendNode(category->child(kSiblings - 1), "grandchild");
    const QModelIndex index = model.indexOf(child);
    // A new first sibling moves every row: the remembered rows are all stale.
    require(book.AddFirstEntry(category, "f", "http://f"));
    report("model: parent() among 100,000 siblings after they all moved",
           msOf([&] { index.parent(); }));
    report("model: parent() among 100,000 siblings, again x 100,000", msOf([&] {
               for (int i = 0; i < kSiblings; ++i)
                   index.parent();
           }));
}

} // namespace

int main(int argc, char** argv)
{
    platform::reserveStackForDeepTrees();
    bench::preferOffscreen();
    QApplication app(argc, argv);
    wideBook();
    tallCategory();
    deepTree();
    const int depth = qEnvironmentVariableIntValue("DEPTH");
    deepTreeInTheSideBar(depth > 0 ? depth : 10000);
    manySiblings();
    return 0;
}
