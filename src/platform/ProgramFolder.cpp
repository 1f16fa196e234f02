/*
 * Finds the executable's folder and builds absolute paths in a folder; an already absolute
 * fileName is returned as given.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace linkbar::platform {

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString inFolder(const QString& folder, const QString& fileName)
{
    return QDir(folder).absoluteFilePath(fileName);
}

} // namespace linkbar::platform
