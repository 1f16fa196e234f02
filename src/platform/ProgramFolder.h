#pragma once

#include <QString>

namespace linkbar::platform {

// The folder that holds the program's executable. Whether the data files live there too is
// decided by dataFolder(). Needs a QCoreApplication.
QString programFolder();

// A file name of the program's folder as an absolute path, whatever the current directory is.
QString inFolder(const QString& folder, const QString& fileName);

} // namespace linkbar::platform
