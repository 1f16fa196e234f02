// One keystroke of the tree's search on the 100,000-node book, narrowing and widening, against
// the floor: one plain case-sensitive scan of every name's and address's bytes for the typed
// text (memmem). Prints the search alone and the whole keystroke in the side bar (search, tree
// reset and expansion, first match selected, tree painted), each as a ratio to the floor, and
// the memory of the pinyin index against the book's. Each keystroke starts from the result of
// the text before it, so narrowing and widening are timed as typed. Measures and prints only.
// Runs without a screen (offscreen) unless QT_QPA_PLATFORM says otherwise.

#include "BookGenerator.h"
#include "Offscreen.h"
#include "ResidentMemory.h"
#include "RunTimes.h"
#include "model/AddressBook.h"
#include "model/Node.h"
#include "platform/TextCodec.h"
#include "search/BookFilter.h"
#include "search/PinyinTable.h"
#include "storage/DataFiles.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/TreeFilter.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

using namespace linkbar;

namespace {

constexpr int kRepeats = 9;

// The best time of a few runs, in milliseconds (the machine may be shared: the best run is the
// one least disturbed); `setup` runs before each, untimed.
double bestMs(const std::function<void()>& work, const std::function<void()>& setup = {})
{
    return bench::runTimesMs(kRepeats, work, setup).front();
}

// The floor: every name and every address line searched once for the bytes, case-sensitive.
int plainScan(const AddressBook& book, const QByteArray& needle)
{
    int hits = 0;
    book.forEachPreOrder([&](const Node* node, int) {
        const QByteArray& t = node->text();
        hits += memmem(t.constData(), size_t(t.size()), needle.constData(),
                       size_t(needle.size())) != nullptr;
    });
    const AddressLines& lines = book.lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        const QByteArrayView line = lines.view(i);
        hits += memmem(line.data(), size_t(line.size()), needle.constData(),
                       size_t(needle.size())) != nullptr;
    }
    return hits;
}

struct Keystroke
{
    const char* what;
    const char* before; // the field's text before the key
    const char* text;   // and after it
};

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);

    QTemporaryDir program, favorites;
    bench::writeLargeBook(program.path());

    // The book alone, for the search and the floor.
    const qint64 beforeBook = bench::residentKiB();
    AddressBook book;
    if (!storage::LoadAddressBook(book, program.path()))
        qFatal("cannot load the generated book");
    const qint64 bookKiB = bench::residentKiB() - beforeBook;
    std::printf("book: %d nodes, resident memory %lld KiB\n", book.nodeCount(), bookKiB);

    search::BookFilter filter(book);
    filter.setQuery(QStringLiteral("w"));
    QElapsedTimer indexTimer;
    indexTimer.start();
    filter.run();
    std::printf("first keystroke builds the index: %.1f ms\n",
                double(indexTimer.nsecsElapsed()) / 1e6);
    const std::size_t indexBytes = filter.index().memoryBytes();
    std::printf("pinyin index: %zu KiB = %.1f%% of the book (goal under 10%%); reading table "
                "%zu KiB (static, %d characters); filter buffers %zu KiB\n",
                indexBytes / 1024, 100.0 * double(indexBytes) / 1024.0 / double(bookKiB),
                search::PinyinTable::tableBytes() / 1024, search::PinyinTable::characterCount(),
                filter.memoryBytes() / 1024);

    // BENCH_FILTER_LOOP=text: only the search, over and over (for a profiler).
    if (const QByteArray loop = qgetenv("BENCH_FILTER_LOOP"); !loop.isEmpty()) {
        filter.setQuery(QString::fromUtf8(loop));
        for (int i = 0; i < 200; ++i)
            filter.run();
        return 0;
    }

    // The whole side bar, for the keystroke as the user sees it.

    testsupport::ScriptedMessageBoxes boxes;
    ui::SideBarServices services;
    services.dataFolder = program.path();
    services.favoritesFolder = favorites.path();
    services.messageBoxes = &boxes;
    auto bar = std::make_unique<ui::Tlinkbarfrm>(services);
    bar->show();
    bar->grab();
    ui::TreeFilter* treeFilter = bar->treeFilter();
    treeFilter->type(QStringLiteral("w"));
    QLineEdit* field = treeFilter->field();

    // BENCH_FILTER_KEYS=before,text: only that keystroke in the side bar, over and over.
    if (const QByteArray keys = qgetenv("BENCH_FILTER_KEYS"); keys.contains(',')) {
        const QList<QByteArray> texts = keys.split(',');
        for (int i = 0; i < 100; ++i) {
            field->setText(QString::fromUtf8(texts[0]));
            field->setText(QString::fromUtf8(texts[1]));
            bar->TreeView1->viewport()->grab();
        }
        return 0;
    }

    const Keystroke strokes[] = {
        {"pinyin, narrowing", "x", "w"},      {"pinyin, narrowing", "w", "wy"},
        {"pinyin, narrowing", "wy", "wyy"},   {"pinyin, narrowing", "wyy", "wyyx"},
        {"pinyin, widening", "wyyx", "wyy"},  {"pinyin, widening", "wyy", "wy"},
        {"pinyin, widening", "wy", "w"},      {"digits, narrowing", "x", "9"},
        {"digits, narrowing", "9", "99"},     {"digits, narrowing", "99", "999"},
        {"digits, widening", "999", "99"},    {"digits, widening", "99", "9"},
        {"address, narrowing", "ex", "exa"},  {"address, narrowing", "example", "example1"},
        {"address, widening", "exa", "ex"},   {"Chinese, narrowing", "x", "网"},
        {"Chinese, narrowing", "网", "网易"}, {"Chinese, widening", "网易", "网"},
    };
    std::printf("\n%-20s %-10s %8s %9s %8s %6s %10s %6s\n", "keystroke", "text", "matches",
                "floor ms", "search", "ratio", "keystroke", "ratio");
    double worstSearch = 0, worstKeystroke = 0;
    for (const Keystroke& k : strokes) {
        const QString text = QString::fromUtf8(k.text);
        const QByteArray bytes = platform::toAnsi(text);
        const double floor = bestMs([&] { plainScan(book, bytes); });
        // The search alone, from the previous text's result to this one's.
        const double searchMs = bestMs(
            [&] {
                filter.setQuery(text);
                filter.run();
            },
            [&] {
                filter.setQuery(QString::fromUtf8(k.before));
                filter.run();
            });
        // In the side bar: from the field's previous text to this one, painted.
        const QString before = QString::fromUtf8(k.before);
        const double keystrokeMs = bestMs(
            [&] {
                field->setText(text);
                bar->TreeView1->viewport()->grab();
            },
            [&] {
                field->setText(before);
                bar->TreeView1->viewport()->grab();
            });
        worstSearch = std::max(worstSearch, searchMs / floor);
        worstKeystroke = std::max(worstKeystroke, keystrokeMs / floor);
        std::printf("%-20s %-10s %8d %9.2f %8.2f %5.1fx %10.2f %5.1fx\n", k.what, k.text,
                    filter.matchCount(), floor, searchMs, searchMs / floor, keystrokeMs,
                    keystrokeMs / floor);
    }
    std::printf(
        "\nworst ratio to the floor: search %.1fx, whole keystroke %.1fx (goal within 3x)\n",
        worstSearch, worstKeystroke);
    std::printf("filter buffers after all keystrokes: %zu KiB\n", filter.memoryBytes() / 1024);

    // Pasted queries of many words that each match nearly every entry, each timed once from an
    // empty field: the search alone and the whole paste in the side bar (goal: under 100 ms).
    auto repeated = [](const char* word, int times) {
        QString text;
        for (int i = 0; i < times; ++i)
            text += QString::fromUtf8(word);
        return text;
    };
    QString distinct; // two-letter pieces of every address, none inside another
    for (const char* piece : {"ex", "xa", "am", "mp", "pl", "le", "co", "om", "cn", "ww"})
        distinct += QString::fromUtf8(piece) + u' ';
    const std::pair<const char*, QString> pastes[] = {
        {"\" co\" x 10,922", repeated(" co", 10922)},
        {"\" site\" x 6,553", repeated(" site", 6553)},
        {"10 pieces x 1,000", repeated(qPrintable(distinct), 1000).left(32767)},
        {"c co com .com x 2,000", repeated(" c co com .com", 2000).left(32767)},
    };
    std::printf("\n%-24s %8s %6s %10s %12s\n", "paste", "matches", "words", "search ms",
                "keystroke ms");
    for (const auto& [what, text] : pastes) {
        QElapsedTimer timer;
        timer.start();
        filter.setQuery(text);
        filter.run();
        const double searchMs = double(timer.nsecsElapsed()) / 1e6;
        field->setText(QStringLiteral("x"));
        bar->TreeView1->viewport()->grab();
        timer.restart();
        field->setText(text);
        bar->TreeView1->viewport()->grab();
        const double keystrokeMs = double(timer.nsecsElapsed()) / 1e6;
        std::printf("%-24s %8d %6zu %10.1f %12.1f\n", what, filter.matchCount(),
                    filter.query().words().size(), searchMs, keystrokeMs);
    }
    return 0;
}
