#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

class QFile;
class QSaveFile;

namespace linkbar::platform {

class SystemDiskFiles;

// What the data files need of the file system beyond Qt's own files: reading only what is a
// regular file, and replacing files so that the change reaches the disk.
class DiskFiles
{
public:
    // Opens the file (its name already set) for reading when it is a regular file, links
    // followed. A pipe, device, socket or folder is refused without ever waiting on it: false,
    // as for a file that cannot be opened.
    static bool openRegular(QFile& file);

    // Whether the entry at `path`, not followed when it is a link, is a regular file that
    // belongs to the user who runs the program.
    static bool isOwnRegularFile(const QString& path);
    // Opens the file as openRegular does, but only a regular file of the user's own, and never
    // through a link in place of its name.
    static bool openOwnRegular(QFile& file);

    // The most a file from outside that is read whole may hold (a bookmark file, a browser's
    // Bookmarks file, a dropped file): far beyond any real one, and a bound on the memory
    // reading it takes.
    static constexpr qint64 kLargestForeignFile = qint64{64} * 1024 * 1024;
    enum class WholeRead {
        Read,     // `content` holds the whole file
        TooLarge, // it holds more than the cap, or grew beyond it while it was read
        Failed,   // reading failed
    };
    // Reads the whole of an open file, no more than `cap` bytes of it, also when it grows while
    // it is read (its size is only where reading starts). `content` is left alone unless Read.
    static WholeRead readWhole(QFile& file, qint64 cap, QByteArray& content);

    // Ends a file written through QSaveFile: waits until the disk holds its bytes, then gives it
    // its name (QSaveFile::commit). False when either failed; the name then keeps what it had.
    static bool sync(QSaveFile& file);

    // Renames `from` over `to` (which may exist) in one step and waits until the disk has the
    // change. Both lie on the same volume.
    static bool replace(const QString& from, const QString& to);

    // Waits until the disk holds the folder's entries as they are now (new names, renames,
    // removals). Where the system keeps no such order, or needs none, true.
    static bool syncFolder(const QString& folder);

    // The three calls above, which put the steps of a save on disk in their order, go through
    // one service: the system's, unless a test has put its own in place to watch them.
    class Service
    {
    public:
        virtual ~Service() = default;
        virtual bool sync(QSaveFile& file) = 0;
        virtual bool replace(const QString& from, const QString& to) = 0;
        virtual bool syncFolder(const QString& folder) = 0;
    };
    // What the system does for each call.
    static Service& system();
    // From now on the calls go to `service`; nullptr gives them back to the system.
    static void setService(Service* service);

private:
    friend class SystemDiskFiles;
    static bool replaceOnDisk(const QString& from, const QString& to);
    static bool syncFolderOnDisk(const QString& folder);
};

} // namespace linkbar::platform
