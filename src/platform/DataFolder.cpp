/*
 * Decides where the data files live and derives a name from that place. dataFolder() takes the
 * facts from disk through inspectProgramFolder(), lets chooseDataFolder() judge them without
 * touching the disk, and keeps the answer. dataFolderKey() hashes whatever canonicalDataFolder()
 * makes of a path.
 */
#include "platform/DataFolder.h"

#include "platform/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#ifndef LINKBAR_HELP_FROM_PROGRAM
#define LINKBAR_HELP_FROM_PROGRAM "../share/linkbar/help"
#endif

namespace linkbar::platform {

namespace {

bool fileIn(const QString& folder, const char* name)
{
    return QFileInfo(QDir(folder).filePath(QString::fromLatin1(name))).isFile();
}

} // namespace

ProgramFolderState inspectProgramFolder(const QString& folder)
{
    ProgramFolderState state;
    const QFileInfo info(folder);
    state.writable = info.isDir() && info.isWritable();
    state.portableMarker = QFileInfo::exists(QDir(folder).filePath(QLatin1String(kPortableMarker)));
    state.holdsDataFiles = fileIn(folder, "eadress.ead") || fileIn(folder, "urlmail.ead");
    return state;
}

QString chooseDataFolder(const QString& programFolder, const ProgramFolderState& state,
                         const QString& userDataFolder)
{
    // Being writable is required: a read-only folder with the marker and "eadress.ead" still
    // yields userDataFolder, unless that is empty.
    const bool portable = state.writable && (state.portableMarker || state.holdsDataFiles);
    if (portable || userDataFolder.isEmpty())
        return programFolder;
    return userDataFolder;
}

QString dataFolder()
{
    // The static is initialised once, so a marker or data file that appears later does not move
    // the folder during the run.
    static const QString folder = [] {
        const QString program = programFolder();
        return QDir::cleanPath(
            chooseDataFolder(program, inspectProgramFolder(program), userDataFolder()));
    }();
    return folder;
}

QString bundledHelpFolder()
{
    QString program = programFolder();
    if (QFileInfo::exists(QDir(program).filePath(QStringLiteral("简介.htm"))))
        return program;
    return QDir::cleanPath(QDir(program).filePath(QStringLiteral(LINKBAR_HELP_FROM_PROGRAM)));
}

QString canonicalDataFolder(const QString& dataFolder)
{
    const QString folder = QFileInfo(dataFolder).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist; without this fallback all
    // missing folders would share one key.
    return folder.isEmpty() ? QDir::cleanPath(QDir(dataFolder).absolutePath()) : folder;
}

QString dataFolderKey(const QString& dataFolder)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(canonicalDataFolder(dataFolder).toUtf8());
    // 24 hex digits are the first 12 of the hash's 32 bytes.
    return QStringLiteral("linkbar-") + QString::fromLatin1(hash.result().toHex().left(24));
}

} // namespace linkbar::platform
