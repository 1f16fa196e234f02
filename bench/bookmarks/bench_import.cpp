// Imports a browser's bookmark file of 10,000 links into a book of 100,000 nodes, next to
// loading a book of as many nodes as the import adds from the data files, and prints the
// figures. Measures only; checks nothing.

#include "BookGenerator.h"
#include "bookmarks/BookmarkFile.h"
#include "bookmarks/BookmarkImport.h"
#include "model/AddressBook.h"
#include "storage/DataFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace linkbar;

namespace {

const int kRuns = 9;
const int kFolders = 100;
const int kLinksPerFolder = 100;

double bestMs(const std::function<void()>& work, const std::function<void()>& prepare)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return *std::min_element(times.begin(), times.end());
}

// A bookmark file as a browser exports it: a tool bar folder holding folders two deep, each with
// its links, in UTF-8 with Chinese names.
QByteArray bookmarkFile()
{
    QByteArray out =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
        "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
        "    <DT><H3 ADD_DATE=\"1700000000\" PERSONAL_TOOLBAR_FOLDER=\"true\">书签栏</H3>\n"
        "    <DL><p>\n";
    for (int f = 0; f < kFolders; ++f) {
        out += "        <DT><H3 ADD_DATE=\"1700000000\">技术论坛 " + QByteArray::number(f) +
               "</H3>\n        <DL><p>\n";
        for (int l = 0; l < kLinksPerFolder; ++l) {
            const QByteArray n = QByteArray::number(f * kLinksPerFolder + l);
            out += "            <DT><A HREF=\"https://www.example.com/forum/" + n +
                   "?page=1&amp;sort=new\" ADD_DATE=\"1700000000\" ICON=\"data:image/png;base64,"
                   "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAA\">中文编程论坛 &amp; 新闻 " +
                   n + "</A>\n";
        }
        out += "        </DL><p>\n";
    }
    out += "    </DL><p>\n</DL><p>\n";
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bookmarks.html"));
    {
        QFile file(path);
        const QByteArray bytes = bookmarkFile();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the bookmark file");
    }
    const bench::BookGenerator big(1000, 99);
    QTemporaryDir bigFolder;
    if (!big.writeTo(bigFolder.path()))
        qFatal("cannot write the generated book");

    // What the drop does: read the file, read its links, add them.
    std::unique_ptr<AddressBook> book;
    int added = 0;
    const double importMs = bestMs(
        [&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                qFatal("cannot read the bookmark file");
            const auto parsed = bookmarks::BookmarkFile::parse(file.readAll());
            if (!parsed)
                qFatal("not a bookmark file");
            const bookmarks::BookmarkImport import(*parsed, QFileInfo(path).completeBaseName());
            if (!import.addTo(*book).status)
                qFatal("import failed");
            added = book->nodeCount() - big.nodeCount();
        },
        [&] {
            book = std::make_unique<AddressBook>();
            if (!storage::LoadAddressBook(*book, bigFolder.path()))
                qFatal("load failed");
        });

    // The same number of nodes from the data files: 101 categories of 99 entries.
    const bench::BookGenerator same(kFolders + 1, kLinksPerFolder - 1);
    QTemporaryDir sameFolder;
    if (!same.writeTo(sameFolder.path()))
        qFatal("cannot write the generated book");
    const double loadMs = bestMs(
        [&] {
            if (!storage::LoadAddressBook(*book, sameFolder.path()))
                qFatal("load failed");
        },
        [&] { book = std::make_unique<AddressBook>(); });

    // For scale: the book the links were imported beside.
    const double bigMs = bestMs(
        [&] {
            if (!storage::LoadAddressBook(*book, bigFolder.path()))
                qFatal("load failed");
        },
        [&] { book = std::make_unique<AddressBook>(); });

    std::printf("%-44s %8s %10s\n", "", "nodes", "ms");
    std::printf("%-44s %8d %10.3f\n", "import 10,000 links beside 100,000 nodes", added, importMs);
    std::printf("%-44s %8d %10.3f\n", "load the same number of nodes from the files",
                same.nodeCount(), loadMs);
    std::printf("%-44s %8d %10.3f\n", "load the book imported beside, for scale", big.nodeCount(),
                bigMs);
    std::printf("ratio %.2f (goal: at most 3.00); each time the best of %d runs; the import "
                "reads the file, its links and adds them.\n",
                loadMs > 0 ? importMs / loadMs : 0.0, kRuns);
    return 0;
}
