/*
 * Divides starts of the program into those finished here with an exit status and those left to the
 * side bar, answered by an empty optional. Options match only with their exact spelling and
 * argument count; whatever matches nothing ends at the usage text. An export loads the book from
 * the data files, writes it out, and counts a partial read as a failure even though the file is
 * written. For a start left to the side bar, barRequest reads the same arguments again and relies
 * on the checks runCommandLine has made.
 */
#include "app/CommandLine.h"

#include "app/BrowserCommands.h"
#include "app/SingleInstance.h"
#include "bookmarks/BookmarkExport.h"
#include "model/AddressBook.h"
#include "platform/DataFolder.h"
#include "storage/DataFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstring>

namespace linkbar::app {

namespace {

const char kUsage[] = "Usage: linkbar [--show | --search [TEXT] | --export-html FILE |\n"
                      "               --list-browsers | --import SOURCE | --help | --version]\n"
                      "\n"
                      "  (no option)          start the side bar\n"
                      "  --show               bring the side bar into view (starting it when it\n"
                      "                       does not run), for a key of the desktop\n"
                      "  --search [TEXT]      the same, and open its search field holding TEXT\n"
                      "  --export-html FILE   write the book, read from the data files, as a\n"
                      "                       bookmark file browsers import\n"
                      "  --list-browsers      list the browser profiles found: browser, profile,\n"
                      "                       number of links, folder\n"
                      "  --import SOURCE      import the bookmarks of a browser (firefox,\n"
                      "                       chromium, chrome, brave, edge, vivaldi), a profile\n"
                      "                       folder or a bookmark file into the book\n"
                      "  --help               show this help\n"
                      "  --version            show the version\n";

int exportHtml(int argc, char** argv, const char* target)
{
    // The program's folder is known once there is an application object; no window is made.
    QCoreApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(target);
    // A pipe, a device or a folder of that name is not replaced by a file.
    if (const QFileInfo existing(path); existing.exists() && !existing.isFile()) {
        std::fprintf(stderr, "linkbar: %s is not a regular file; nothing was written\n", target);
        return 1;
    }
    const QString folder = platform::dataFolder();
    // A save cut off earlier is finished only under the folder's lock. While a side bar holds
    // the folder it may be saving right now: the files are read as they are.
    SingleInstance instance(folder);
    // The lock has to be tried before the load, since its outcome decides whether the load may
    // finish a cut-off save. Failing to get it does not stop the export.
    const storage::CutOffSave cutOff =
        instance.holdLock() ? storage::CutOffSave::Recover : storage::CutOffSave::LeaveAlone;
    AddressBook book;
    storage::LoadReport report;
    const Status loaded =
        storage::LoadAddressBook(book, folder, &report, storage::LoadLimits(), cutOff);
    // A failed load returns before the target is touched, so an earlier export of that name stays
    // as it was.
    if (!loaded) {
        std::fprintf(stderr, "linkbar: %s\n", loaded.message().toLocal8Bit().constData());
        return 1;
    }
    const Status written = bookmarks::BookmarkExport::writeFile(book, path);
    if (!written) {
        std::fprintf(stderr, "linkbar: %s\n", written.message().toLocal8Bit().constData());
        return 1;
    }
    // What was read is written all the same: it may be all that can be rescued.
    if (!report.whole) {
        // Reached with the export already written: status 1 tells a calling script that the file
        // is there but incomplete.
        std::fprintf(stderr,
                     "linkbar: the data files were not read whole (a NUL byte, or address lines "
                     "that do not match the tree); %s holds only what was read\n",
                     target);
        return 1;
    }
    return 0;
}

} // namespace

std::optional<int> runCommandLine(int argc, char** argv)
{
    if (argc <= 1)
        return std::nullopt;
    const char* option = argv[1];
    if (argc == 2 && std::strcmp(option, "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(option, "--version") == 0) {
        std::printf("linkbar %s\n", LINKBAR_VERSION);
        return 0;
    }
    // An empty FILE fails this test and falls through to the usage with status 2, so exportHtml
    // gets a non-empty name.
    if (argc == 3 && std::strcmp(option, "--export-html") == 0 && argv[2][0] != '\0')
        return exportHtml(argc, argv, argv[2]);
    // TEXT may be empty here, unlike FILE and SOURCE: `--search ""` still starts the side bar.
    // `--show x` has one argument too many and ends at the usage.
    if ((argc == 2 && std::strcmp(option, "--show") == 0) ||
        ((argc == 2 || argc == 3) && std::strcmp(option, "--search") == 0))
        return std::nullopt;
    if (argc == 2 && std::strcmp(option, "--list-browsers") == 0)
        return listBrowsers(argc, argv);
    if (argc == 3 && std::strcmp(option, "--import") == 0 && argv[2][0] != '\0')
        return importSource(argc, argv, argv[2]);
    std::fputs(kUsage, stderr);
    return 2;
}

// Call this only after runCommandLine answered nothing: the option is not checked again, and
// whatever is not --search counts as --show.
BarRequest barRequest(int argc, char** argv)
{
    BarRequest request;
    if (argc < 2)
        return request;
    request.command = true;
    request.search = std::strcmp(argv[1], "--search") == 0;
    // `--search foo` gives command, search and the text "foo"; `--search` alone leaves the text
    // empty; `--show` sets command only.
    if (request.search && argc == 3)
        request.text = QString::fromLocal8Bit(argv[2]);
    return request;
}

} // namespace linkbar::app
