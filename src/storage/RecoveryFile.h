#pragma once

#include "model/AddressBook.h"
#include "model/Status.h"
#include "storage/DataFiles.h"

#include <QByteArray>
#include <QString>

namespace linkbar::storage {

// The recovery file: what the book holds that the data files do not yet, kept outside the data
// folder while the side bar runs so that a crash, a kill or a power cut loses none of it. It
// holds the data folder's path, each data file as the book's changes started from it (what it
// was: missing, a file, a link or something else; its size, its time and a BLAKE2b-256 hash of
// its bytes), and the bytes a save would write for the book, both files whole. It ends in a line
// with the BLAKE2b-256 hash of everything before it, so a file cut off anywhere, or changed, is
// refused. (BLAKE2b: as sure as SHA-256 and four times as fast here, and each write hashes the
// whole book.)
//
//     linkbar-recovery 1
//     folder <the data folder's canonical path, UTF-8, in hex>
//     tree <kind> <size> <milliseconds since 1970> <hash>
//     addresses <kind> <size> <milliseconds since 1970> <hash>
//     book <bytes of the tree file> <bytes of the address file>
//     <the tree file's bytes><the address file's bytes>
//     end <hash of every byte before this line>
//
// The file is the program's own, but it is read as any file from outside: only a regular file
// that is not a link, no larger than two data files can be, each field checked, no path taken
// from it.
class RecoveryFile
{
public:
    // One data file as the recovery file records it.
    struct DataFile
    {
        QByteArray kind = "missing"; // "missing", "file", "link" or "other"
        qint64 size = -1;
        qint64 modified = -1;
        QByteArray hash; // BLAKE2b-256 in hex, of the bytes; of no bytes when there are none
    };
    struct Contents
    {
        QString folder; // the data folder's canonical path
        DataFile tree;
        DataFile addresses;
        QByteArray treeFile;
        QByteArray addressFile;
    };

    // The recovery file of a data folder in the state folder: named after the folder as its lock
    // is.
    static QString pathFor(const QString& stateFolder, const QString& dataFolder);

    // The data file at `path` as the load saw it: the bytes it read when it read them, else the
    // file as it is on disk now (read no further than `cap`).
    static DataFile record(const FileOnDisk& seen, const QString& path,
                           qint64 cap = LoadLimits().fileBytes);
    // The data file at `path` as it is now.
    static DataFile recordNow(const QString& path, qint64 cap = LoadLimits().fileBytes);
    // Whether two records describe the same bytes (the kind, the size and the hash; a file
    // touched since keeps its bytes and still counts as the same).
    static bool sameBytes(const DataFile& one, const DataFile& other);

    // Writes the file through a file of its own beside it, readable and writable by the user
    // alone, on disk before it takes the name. Fails with "Cannot create file %s" or "Stream
    // write error"; the file at `path` then stays as it was.
    static Status write(const QString& path, const Contents& contents);

    // Reads the file and checks every part of it: fails, saying why in one line, for anything
    // but a whole recovery file of `folder` (the canonical path) whose book loads.
    static Status read(const QString& path, const QString& folder, Contents& contents,
                       const LoadLimits& limits = LoadLimits());

    // Puts the book the contents hold into `book`, as a load does. `contents` came from read().
    static Status rebuild(AddressBook& book, const Contents& contents);

    // Moves the file (a link or anything else, never followed) to a name of its own beside it,
    // "<name>.<why>-" and the date and time. The new path, or empty when it could not move.
    static QString setAside(const QString& path, const QString& why);
};

} // namespace linkbar::storage
