#pragma once

#include <QString>

namespace linkbar::platform {

// Makes `folder` (and the folders above it) when it is missing, private to this user (0700),
// and answers whether it is a folder of this user's that no one else may enter. A link is
// never taken for the folder.
bool makePrivateFolder(const QString& folder);

// The runtime folder for these values of $XDG_RUNTIME_DIR, $XDG_CACHE_HOME and the home folder:
// the first when it is an absolute path to a private folder of this user's, else "linkbar"
// under the second (when absolute) or under `home`/.cache, made private. Empty when neither
// can be had.
QString runtimeFolderFor(const QString& xdgRuntimeDir, const QString& xdgCacheHome,
                         const QString& home);

} // namespace linkbar::platform
