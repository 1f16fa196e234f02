#pragma once

#include <QString>

class QFile;

namespace linkbar::platform {

// What the data files need of the file system beyond Qt's own files: reading only what is a
// regular file, and replacing files so that the change reaches the disk.
class DiskFiles
{
public:
    // Opens the file (its name already set) for reading when it is a regular file, links
    // followed. A pipe, device, socket or folder is refused without ever waiting on it: false,
    // as for a file that cannot be opened.
    static bool openRegular(QFile& file);

    // Renames `from` over `to` (which may exist) in one step and waits until the disk has the
    // change. Both lie on the same volume.
    static bool replace(const QString& from, const QString& to);

    // Waits until the disk holds the folder's entries as they are now (new names, renames,
    // removals). Where the system keeps no such order, or needs none, true.
    static bool syncFolder(const QString& folder);
};

} // namespace linkbar::platform
