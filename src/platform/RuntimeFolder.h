#pragma once

#include <QString>

namespace linkbar::platform {

// A folder of this user's alone for what lives only while a side bar runs: the lock and the
// local socket of each data folder, kept out of the data folder so that a folder synced to or
// copied from another computer brings no lock along. On Linux $XDG_RUNTIME_DIR (the user's
// own, private folder, emptied at log-out); where that is not set, or is not this user's
// private folder, "linkbar" under the user's cache folder, made private. Empty when no such
// folder can be had.
QString runtimeFolder();

// Whether no process holds the lock file at `path` any more, judged by the system's own file
// locks, which a side bar keeps on its lock file while it runs and which the system lets go
// when the process ends however it ends. False when it is held or the system cannot tell.
bool lockFileUnheld(const QString& path);

} // namespace linkbar::platform
