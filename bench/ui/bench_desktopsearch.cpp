// The desktop's search (KRunner's Match) on the 100,000-node book beside the tree filter's own
// search of the same text: the filter's search alone (search::BookFilter), and Match as the bus
// calls it (the same search, ranked, at most 20 results with their names, categories and
// pictures). Each is timed from the previous text's result, as typed. Goal: Match within 2x of
// the filter's search and under 20 ms. Measures and prints only. Runs without a screen
// (offscreen) unless QT_QPA_PLATFORM says otherwise; it never goes on the session bus.

#include "BookGenerator.h"
#include "Offscreen.h"
#include "RunTimes.h"
#include "search/BookFilter.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/DesktopSearch.h"
#include "ui/KRunnerAdaptor.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace linkbar;

namespace {

constexpr int kRepeats = 9;

// The best time of a few runs, in milliseconds; `setup` runs before each, untimed.
double bestMs(const std::function<void()>& work, const std::function<void()>& setup)
{
    return bench::runTimesMs(kRepeats, work, setup).front();
}

struct Keystroke
{
    const char* before;
    const char* text;
};

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);

    QTemporaryDir program, favorites;
    bench::writeLargeBook(program.path());

    // Turned off in linkbar.ini first: the side bar hands it the book without going on the bus.
    ui::DesktopSearch desktopSearch(program.path(), false);
    if (!desktopSearch.setOn(false))
        qFatal("cannot write linkbar.ini");
    testsupport::ScriptedMessageBoxes boxes;
    ui::SideBarServices services;
    services.dataFolder = program.path();
    services.favoritesFolder = favorites.path();
    services.messageBoxes = &boxes;
    services.desktopSearch = &desktopSearch;
    auto bar = std::make_unique<ui::Tlinkbarfrm>(services);
    auto* runner = desktopSearch.findChild<ui::KRunnerAdaptor*>();
    std::printf("book: %d nodes\n", bar->book().nodeCount());

    search::BookFilter filter(bar->book());
    filter.setQuery(QStringLiteral("w"));
    filter.run();
    runner->Match(QStringLiteral("w"));

    const Keystroke strokes[] = {
        {"x", "bd"},     {"x", "w"},         {"w", "wy"}, {"wy", "wyy"},
        {"wyy", "wyyx"}, {"wyyx", "wyy"},    {"x", "9"},  {"9", "99"},
        {"99", "999"},   {"ex", "example1"}, {"x", "网"}, {"网", "网易"},
    };
    std::printf("\n%-10s %8s %10s %9s %6s\n", "text", "results", "filter ms", "Match ms", "ratio");
    double worstRatio = 0, worstMs = 0;
    for (const Keystroke& k : strokes) {
        const QString before = QString::fromUtf8(k.before);
        const QString text = QString::fromUtf8(k.text);
        const double filterMs = bestMs(
            [&] {
                filter.setQuery(text);
                filter.run();
            },
            [&] {
                filter.setQuery(before);
                filter.run();
            });
        int results = 0;
        const double matchMs = bestMs([&] { results = int(runner->Match(text).size()); },
                                      [&] { runner->Match(before); });
        worstRatio = std::max(worstRatio, matchMs / filterMs);
        worstMs = std::max(worstMs, matchMs);
        std::printf("%-10s %8d %10.2f %9.2f %5.1fx\n", k.text, results, filterMs, matchMs,
                    matchMs / filterMs);
    }
    std::printf("\nworst: Match %.2f ms (goal under 20 ms), %.1fx the filter's search (goal "
                "within 2x)\n",
                worstMs, worstRatio);
    return 0;
}
