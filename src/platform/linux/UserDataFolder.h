#pragma once

#include <QString>

namespace linkbar::platform {

// The program's data folder under the XDG base directories: $XDG_DATA_HOME/linkbar when the
// variable holds an absolute path, otherwise `home`/.local/share/linkbar. Empty when neither
// names a folder.
QString userDataFolderFor(const QString& xdgDataHome, const QString& home);

} // namespace linkbar::platform
