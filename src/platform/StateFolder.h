#pragma once

#include <QString>

namespace linkbar::platform {

// A folder of this user's alone for what the program keeps between runs that is not data the
// user asked to keep: the recovery file of unsaved changes. On Linux $XDG_STATE_HOME/linkbar, by
// default ~/.local/state/linkbar, made private (0700). Empty when no such folder can be had.
QString stateFolder();

} // namespace linkbar::platform
