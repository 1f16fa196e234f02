#pragma once

#include "model/AddressBook.h"
#include "model/Status.h"

#include <QString>
#include <QStringList>

namespace linkbar::storage {

// The tree file and the address file, in the program's folder.
inline const char kTreeFileName[] = "eadress.ead";
inline const char kAddressFileName[] = "urlmail.ead";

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

// What a load took in. `whole` when both files were read to their end with nothing left out:
// no failure, no missing file, no NUL byte that ended a file early, and as many address lines
// as tree nodes.
struct LoadReport
{
    bool whole = false;
};

// What a load does with a save that was cut off (a journal and new files beside the pair).
enum class CutOffSave {
    // Finishes or clears it first. Only for the process that holds the data folder's lock.
    Recover,
    // Reads the files as they are: another process holds the folder and may be saving.
    LeaveAlone,
};

// Reads the tree file into the tree, then the address file into the address list, stopping at
// the first failure ("Cannot open file eadress.ead", "Invalid level (%d) for item "%s"", ...).
// What was read before a failure stays. Only regular files are read.
Status LoadAddressBook(AddressBook& book, const QString& folder, LoadReport* report = nullptr,
                       const LoadLimits& limits = LoadLimits(),
                       CutOffSave cutOff = CutOffSave::Recover);

// What a save does with the files on disk before it replaces them.
enum class OldFiles {
    Replace,
    // Keeps each one first under a name of its own beside it, "eadress.ead.unread-" and the
    // date and time: after a load that did not take them in whole they hold what the book lacks.
    // A file whose bytes an earlier copy already holds is not copied again. A copy has the
    // file's permissions.
    KeepCopies,
};

// Writes both files. Either both are replaced completely or both keep their old bytes, also
// when the process ends at any moment of the save (the next load finishes or clears it).
// `keptCopies` receives the paths of the copies this save made.
Status SaveAddressBook(const AddressBook& book, const QString& folder,
                       OldFiles oldFiles = OldFiles::Replace, QStringList* keptCopies = nullptr);

} // namespace linkbar::storage
