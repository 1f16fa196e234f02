#pragma once

#include <QString>

namespace linkbar::platform {

// What the program's own folder says about where the data files belong.
struct ProgramFolderState
{
    bool writable = false;
    // A ".portable" file beside the program asks for portable use.
    bool portableMarker = false;
    // "eadress.ead" or "urlmail.ead" is already there.
    bool holdsDataFiles = false;
};

// The name of the marker file that keeps the data beside the program.
inline constexpr char kPortableMarker[] = ".portable";

// The program's folder as it is on disk now. Needs no QCoreApplication.
ProgramFolderState inspectProgramFolder(const QString& folder);

// Where the data files, their backups, the lock and "Help.chm" live. Portable use, with
// everything beside the program, when its folder holds the marker or a data file and may be
// written; otherwise `userDataFolder`, the user's own folder for the program's data. With no
// such folder (empty), the program's folder.
QString chooseDataFolder(const QString& programFolder, const ProgramFolderState& state,
                         const QString& userDataFolder);

// The user's folder for this program's data on this system: on Linux
// $XDG_DATA_HOME/linkbar, by default ~/.local/share/linkbar; it may not exist yet. Empty on
// Windows, where the data always stays beside the program.
QString userDataFolder();

// The data folder of this run, decided the first time it is asked for. Needs a
// QCoreApplication.
QString dataFolder();

// The folder of the bundled HTML help: the program's folder when the help sits beside it (a
// portable copy), otherwise the installed share/linkbar/help. Needs a QCoreApplication.
QString bundledHelpFolder();

// The data folder's canonical path (its clean absolute path while it does not exist), so that
// one folder however spelt is one folder.
QString canonicalDataFolder(const QString& dataFolder);

// What the files the program keeps about a data folder outside it (the lock, the socket, the
// recovery file) are named after: "linkbar-" and a hash of the folder's canonical path.
QString dataFolderKey(const QString& dataFolder);

} // namespace linkbar::platform
