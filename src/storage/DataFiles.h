#pragma once

#include "model/AddressBook.h"
#include "model/Status.h"

#include <QString>
#include <QStringList>
#include <thread>

namespace linkbar::storage {

// The tree file and the address file, in the program's folder.
inline const char kTreeFileName[] = "eadress.ead";
inline const char kAddressFileName[] = "urlmail.ead";
// The settings beside them: the Favorites source, the hot key, the desktop's search.
inline const char kSettingsFileName[] = "linkbar.ini";
// The settings file of `dataFolder`, as an absolute path.
QString settingsFilePath(const QString& dataFolder);

// How much one load takes in: beyond it the load fails with "File %s is too large to load"
// instead of running the program out of memory. A book of 100,000 nodes makes files of about
// 6 MB together and takes about 24 MB in memory; the limits leave room for books hundreds of
// times larger, and keep what a load can take (up to about 2 GB at the limits) within what a
// desktop has.
struct LoadLimits
{
    qint64 fileBytes = qint64(512) * 1024 * 1024;
    qsizetype lines = qsizetype(4) * 1024 * 1024;
};

// One data file as the program last saw it on disk, to tell at a save whether someone else
// (a sync tool, an editor, another computer) changed it since.
struct FileOnDisk
{
    enum class Kind { Missing, File, Link, Other };
    Kind kind = Kind::Missing;
    QString linkTarget;
    qint64 size = -1;
    qint64 modified = -1; // milliseconds since 1970
    qint64 replaced =
        -1; // the time of the last change of the entry itself (a new file has its own)
    // The bytes the load read, shared with the book; compared only when the times or the size
    // differ. Empty, with `read` false, when they were not read.
    QByteArray content;
    bool read = false;
};

struct DiskState
{
    FileOnDisk tree;
    FileOnDisk addresses;
};

// What a load took in. `whole` when both files were read to their end with nothing left out:
// no failure, no missing file, no NUL byte that ended a file early, and as many address lines
// as tree nodes. `disk` is what the files were when they were read.
struct LoadReport
{
    bool whole = false;
    DiskState disk;
};

// What a load does with a save that was cut off (a journal and new files beside the pair).
enum class CutOffSave {
    // Finishes or clears it first. Only for the process that holds the data folder's lock.
    Recover,
    // Reads the files as they are: another process holds the folder and may be saving.
    LeaveAlone,
};

// The whole file at `path` in memory, or a failure naming `fileName` ("Cannot open file %s",
// "File %s is too large to load"). Only a regular file is read (links followed), and no more
// than `cap` bytes of it, also when it grows while it is read.
Status ReadWholeFile(const QString& path, const char* fileName, qint64 cap, QByteArray& content);

// Reads the tree file into the tree, then the address file into the address list, stopping at
// the first failure ("Cannot open file eadress.ead", "Invalid level (%d) for item "%s"", ...).
// What was read before a failure stays. Only regular files are read.
Status LoadAddressBook(AddressBook& book, const QString& folder, LoadReport* report = nullptr,
                       const LoadLimits& limits = LoadLimits(),
                       CutOffSave cutOff = CutOffSave::Recover);

// LoadAddressBook begun at once on a thread of its own, into a book of its own, so that it runs
// while the caller does other work (the side bar builds its window meanwhile). finishInto()
// waits for it and hands its book over. The thread shares nothing with the caller until then.
// Where no thread can start, finishInto() does the load itself.
class LoadAhead
{
public:
    LoadAhead(const QString& folder, const LoadLimits& limits);
    ~LoadAhead();
    LoadAhead(const LoadAhead&) = delete;
    LoadAhead& operator=(const LoadAhead&) = delete;

    // LoadAddressBook's result, the loaded nodes and lines moved into `book` (one reset for its
    // observer). Once only.
    Status finishInto(AddressBook& book, LoadReport* report);

private:
    void load();

    QString m_folder;
    LoadLimits m_limits;
    AddressBook m_book;
    LoadReport m_report;
    Status m_status;
    bool m_done = false;
    std::thread m_thread;
};

// What a save does with the files on disk before it replaces them.
enum class OldFiles {
    Replace,
    // Keeps each one first under a name of its own beside it, "eadress.ead.unread-" and the
    // date and time: after a load that did not take them in whole they hold what the book lacks.
    // A file whose bytes an earlier copy already holds is not copied again. A copy has the
    // file's permissions.
    KeepCopies,
};

// Whether a load with `limits` takes in both files a save of the book writes. Fails, naming the
// file and its size or lines against the limit, when it would not.
Status CheckLoadable(const AddressBook& book, const LoadLimits& limits);

// Writes both files. Either both are replaced completely or both keep their old bytes, also
// when the process ends at any moment of the save (the next load finishes or clears it).
// `keptCopies` receives the paths of the copies this save made. A book whose files a load with
// `limits` would refuse is not saved at all (CheckLoadable): the files on disk stay.
Status SaveAddressBook(const AddressBook& book, const QString& folder,
                       OldFiles oldFiles = OldFiles::Replace, QStringList* keptCopies = nullptr,
                       const LoadLimits& limits = LoadLimits());

// The data files as they are now, their bytes not read: what a save leaves for the next one.
DiskState DataFilesOnDisk(const QString& folder);

// The bare names of the data files that are not what `seen` describes: changed, gone, new,
// replaced by a link or by another file. A file whose times changed but whose bytes are the
// same has not changed.
QStringList ChangedOnDisk(const QString& folder, const DiskState& seen);

// Writes both files whole under names of their own beside the data files, which stay as they
// are: "eadress.ead.mine-" and "urlmail.ead.mine-" with the date and time. `paths` receives
// the two paths. Fails with "Cannot create file %s" or "Stream write error"; then neither stays.
// Nor does it write files a load with `limits` would refuse.
Status SaveAddressBookAside(const AddressBook& book, const QString& folder, QStringList* paths,
                            const LoadLimits& limits = LoadLimits());

// The file that says a pair was saved aside and the user has not yet been told of it at a start.
// Only whether it is there counts: the program never reads it.
inline const char kAsideUntoldName[] = "linkbar.untold";

// Leaves word for the next start that a pair was saved aside (kAsideUntoldName). Fails with
// "Cannot create file %s".
Status MarkAsideUntold(const QString& folder);

// At a start: when word was left that a pair was saved aside, the two paths of the newest pair
// of "eadress.ead.mine-" and "urlmail.ead.mine-" files in the folder (regular files, no links),
// and the word is taken away, so that the pair is told of once. Otherwise nothing.
QStringList TakeUntoldAside(const QString& folder);

} // namespace linkbar::storage
