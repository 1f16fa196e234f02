// Reads hostile bookmark files and drags, as a drop hands them to the side bar, and prints the
// time and the peak memory each one takes. Measures only; checks nothing. The goal is under a
// second each on a Release build.

#include "bookmarks/BookmarkFile.h"
#include "bookmarks/BookmarkImport.h"
#include "model/AddressBook.h"
#include "ui/DroppedLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QRandomGenerator>
#include <QUrl>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace linkbar;

namespace {

// Makes bookmark files and drag data that are costly to read, such as deep nesting, tags left open
// and long runs of one character, and prints a row of figures for each. file and drag wrap the
// reading in a function and hand it to measure, which runs it once and prints its cost beside the
// text it returns. A refused input therefore shows up as text in its row and the run goes on. The
// inputs are built before measure starts, so making them is not timed and their bytes count as
// memory already resident.
const QByteArray kHead = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                         "<DL><p>\n";
constexpr qsizetype kMiB = 1024 * 1024;

// Appends whole pieces until the size reaches total, so the result can run over by up to one byte
// less than a piece; the reserve covers that. An empty piece with a total above zero would never
// end the loop.
QByteArray repeated(const QByteArray& piece, qsizetype total)
{
    QByteArray out;
    out.reserve(total + piece.size());
    while (out.size() < total)
        out += piece;
    return out;
}

// Peak resident memory in KiB since the last reset, from /proc; -1 where there is none.
qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line such as "VmHWM:   51200 kB" gives 51200: the label's six characters go, then the
        // blanks, then the unit.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The processor time this process has used, in ms: on a busy machine the elapsed time also
// counts what others took.
double cpuMs()
{
    timespec t{};
    // This clock adds up all threads of the process, so the figure can exceed the elapsed time
    // when work runs in parallel.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Writing 5 to clear_refs makes Linux lower the recorded peak to what is resident now. Where the
// file cannot be opened the old peak stays, and a case that needs less than an earlier one then
// shows no growth.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void measure(const char* name, qsizetype inputBytes, const std::function<QString()>& work)
{
    resetPeak();
    // Has to follow the reset: the peak has just been lowered to the current level, so this reads
    // as the starting point that the peak after the work is compared with.
    const qint64 before = peakKiB();
    QElapsedTimer timer;
    const double cpuBefore = cpuMs();
    timer.start();
    const QString result = work();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const double cpu = cpuMs() - cpuBefore;
    const qint64 peak = peakKiB();
    // With 40960 KiB before and a peak of 104448 KiB the column shows (104448 - 40960) / 1024 = 62
    // MiB, fractions dropped. A peak of -1 is printed as it is, not subtracted from.
    std::printf("%-56s %7.0f %8.1f %8.1f %5lld  %s\n", name, double(inputBytes) / 1024.0, ms, cpu,
                peak < 0 ? -1LL : (peak - before) / 1024, qPrintable(result.left(60)));
}

// What the drop's worker does with a file's bytes: read the folders and links, then what the
// import would add.
QString readFile(const QByteArray& bytes)
{
    const auto file = bookmarks::BookmarkFile::parse(bytes);
    if (!file)
        return QStringLiteral("not a bookmark file");
    const bookmarks::BookmarkImport import(*file, QStringLiteral("bookmarks"));
    // Then, on the side bar's own thread, what the import adds.
    QElapsedTimer timer;
    // Times the adding alone, for the result text. The row's own time covers the parsing and the
    // import's preparation too, and also the freeing of the file, import and book, which happens
    // before this function returns.
    timer.start();
    AddressBook book;
    if (!import.addTo(book).status)
        return QStringLiteral("import failed");
    const double addMs = double(timer.nsecsElapsed()) / 1e6;
    // Each arg call fills the lowest-numbered marker in its own literal, and the calls bind before
    // the +. So %6, the only marker in the first piece, takes the time, and %1 to %5 are filled
    // separately.
    return QStringLiteral("add %6 ms; ").arg(addMs, 0, 'f', 1) +
           QStringLiteral("%1 folders, %2 categories, %3 entries%4%5")
               .arg(file->folders.size())
               .arg(import.categories().size())
               .arg(import.entryCount())
               .arg(QLatin1String(file->flattened ? ", flattened" : ""),
                    QLatin1String(file->cut ? ", cut" : ""));
}

void file(const char* name, const QByteArray& bytes)
{
    measure(name, bytes.size(), [&] { return readFile(bytes); });
}

// What a drag move does with a drag's data.
void drag(const char* name, const char* format, const QByteArray& bytes, bool withUrl)
{
    // The drag's data is put together outside the measured function, so only the reading of the
    // link is timed.
    QMimeData data;
    data.setData(QString::fromLatin1(format), bytes);
    if (withUrl)
        data.setUrls({QUrl(QStringLiteral("http://example.com/"))});
    measure(name, bytes.size(), [&] {
        const auto link = ui::DroppedLink::from(&data);
        return link ? QStringLiteral("title: ") + link->title : QStringLiteral("no link");
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The column widths match those in measure's printf; change them together.
    std::printf("%-56s %7s %8s %8s %5s  %s\n", "input", "KiB", "ms", "cpu ms", "MiB", "result");

    const int levels = 100000;
    // 28 and 9 are the byte lengths of the two repeated pieces, so exactly 100,000 folders are
    // opened and closed. An edited piece needs its factor changed too.
    file("100,000 nested folders, a link at the bottom",
         kHead + repeated("<DT><H3>folder</H3>\n<DL><p>\n", qsizetype(levels) * 28) +
             "<DT><A HREF=\"http://deep.example.com/\">deep</A>\n" +
             repeated("</DL><p>\n", qsizetype(levels) * 9));
    file("100,000 nested lists without headings",
         kHead + repeated("<DL><p>", qsizetype(levels) * 7) +
             "<DT><A HREF=\"http://deep.example.com/\">deep</A>\n");
    file("1 MiB of & in a title",
         kHead + "<DT><A HREF=\"http://a.example.com/\">" + QByteArray(kMiB, '&') + "</A>\n");
    file("1 MiB of & in an HREF",
         kHead + "<DT><A HREF=\"http://a.example.com/?" + QByteArray(kMiB, '&') + "\">a</A>\n");
    file("1 MiB of &amp in a title (no semicolons)",
         kHead + "<DT><A HREF=\"http://a.example.com/\">" + repeated("&amp", kMiB) + "</A>\n");
    // Each value has a > inside its quotes, so a reader that ended the tag at the first > would
    // never reach the HREF.
    QByteArray attributes;
    for (int i = 0; i < 10000; ++i)
        attributes += " A" + QByteArray::number(i) + "=\"x>y\"";
    file("10,000 quoted attributes in one tag, HREF last",
         kHead + "<DT><A" + attributes + " HREF=\"http://a.example.com/\">a</A>\n");
    // Every 32-byte tag holds a single quote, so a search for the closing quote runs on into the
    // next tag and stops at the quote that opens the HREF there.
    file("10,000 unclosed tags with a quote each",
         kHead + repeated("<A HREF=\"http://a.example.com/x>", 10000 * 32));
    QByteArray noise(16 * kMiB, '\0');
    // The fixed seed gives the same bytes on each run, so figures can be compared.
    QRandomGenerator random(17);
    for (char& c : noise) {
        const quint32 r = random.bounded(256u);
        // One byte in 16 is drawn from the 15 markup characters. Both 0 and 15 pick the <, which
        // makes it twice as likely as the others.
        c = r < 16 ? "<>\"'&;=/ADLH3p\n"[r % 15] : char(r);
    }
    file("16 MiB of random bytes, markup characters frequent", kHead + noise);
    file("64 MiB of random bytes, markup characters frequent", kHead + noise.repeated(4));
    file("64 MiB in one HREF", kHead + "<DT><A HREF=\"http://a.example.com/" +
                                   repeated("&amp;中文", 64 * kMiB - 100) + "\">a</A>\n");
    file("64 MiB of links (stops at the link limit)",
         kHead + repeated("<DT><A HREF=\"https://www.example.com/page?a=1&amp;b=2\" "
                          "ADD_DATE=\"1700000000\">中文 &amp; title</A>\n",
                          64 * kMiB - kHead.size()));
    file("64 MiB of sibling folders, a link each (folder limit)",
         kHead + repeated("<DT><H3>文件夹</H3><DL><p><DT><A HREF=\"http://a.cn/\">a</A></DL><p>\n",
                          64 * kMiB - kHead.size()));
    file("64 MiB in one title", kHead + "<DT><A HREF=\"http://a.example.com/\">" +
                                    repeated("中文 title ", 64 * kMiB - 100) + "</A>\n");
    // The first 256 folders, 21 bytes each, are never closed, so the 2.3 million or so empty ones
    // after them all lie at the bottom of that nesting.
    file("64 MiB of empty folders 256 deep, then siblings",
         kHead + repeated("<DT><H3>f</H3><DL><p>", 256 * 21) +
             repeated("<DT><H3>f</H3><DL><p></DL><p>", 64 * kMiB - 256 * 21));

    const qsizetype drag64 = 64 * 1024;
    // Taking 64 off leaves room for the anchor around the 10,912 tag pairs, which keeps the whole
    // under 64 KiB.
    drag("64 KiB drag: nested tags inside its link", "text/html",
         "<a href=\"http://example.com/\">" + repeated("<b><i>", drag64 - 64) + "x</a>", true);
    drag("64 KiB drag: nested tags, the link never closed", "text/html",
         "<a href=\"http://example.com/\">" + repeated("<b><i>", drag64 - 64), true);
    // Four bytes a piece make 16,383 anchors, none with an address; the only address in this drag
    // is the URL set beside the HTML.
    drag("64 KiB drag: 16,000 anchors never closed", "text/html", repeated("<a >", drag64 - 4),
         true);
    drag("64 KiB drag: & in the anchor's text", "text/html",
         "<a href=\"http://example.com/\">" + QByteArray(drag64 - 64, '&') + "</a>", true);
    drag("64 KiB drag: one line of plain text", "text/plain",
         "http://example.com/" + QByteArray(drag64 - 32, 'a'), false);
    std::printf("each time one run: ms elapsed, cpu ms the processor time taken; MiB the resident "
                "memory's peak less what was resident before.\n");
    return 0;
}
