#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <tuple>

namespace linkbar::platform {

// Reads one folder of the file system. Items come in the order the file system returns them.
// Whatever cannot be read faithfully is left out without a word: items that vanish or cannot
// be examined while the folder is read, and on Linux names that are not valid UTF-8 (they could
// not be opened again from their text). A folder path may end in a separator or not.
class FolderReader
{
public:
    // Tells a folder apart from every other, whichever path or link leads to it.
    struct Identity
    {
        std::uint64_t device = 0;
        std::uint64_t node = 0;
        bool known = false;

        bool operator<(const Identity& other) const
        {
            return std::tie(device, node) < std::tie(other.device, other.node);
        }
    };

    // The identity of the folder itself; not known when it cannot be found out.
    static Identity identify(const QString& folder);

    // Appends the names of the folder's sub-folders (links to folders included, "." and ".."
    // left out) to `names`. False when the folder cannot be opened.
    static bool listSubFolders(const QString& folder, QStringList& names);

    // Appends the names of the folder's files (links to files included) that are neither hidden
    // nor system files to `names`. False when the folder cannot be opened.
    static bool listFiles(const QString& folder, QStringList& names);
};

} // namespace linkbar::platform
