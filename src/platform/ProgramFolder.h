#pragma once

#include <QString>

namespace linkbar::platform {

// The folder that holds the program's executable; the data files, their backups and the help
// file live there. Needs a QCoreApplication.
QString programFolder();

// A file name of the program's folder as an absolute path, whatever the current directory is.
QString inFolder(const QString& folder, const QString& fileName);

} // namespace linkbar::platform
