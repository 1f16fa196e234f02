#include "storage/Backup.h"

#include "platform/DiskFiles.h"
#include "platform/ProgramFolder.h"
#include "storage/DataFilePlace.h"
#include "storage/DataFiles.h"
#include "storage/FailureLog.h"
#include "storage/FileCopy.h"
#include "storage/FileMessages.h"

#include <QFile>
#include <QSaveFile>

namespace linkbar::storage {

namespace {

struct BackupCopy
{
    const char* from;
    const char* to;
};

// The address file first, then the tree file.
const BackupCopy kCopies[] = {{kAddressFileName, kAddressBackupName},
                              {kTreeFileName, kTreeBackupName}};

} // namespace

Status CopyDataFilesToBackup(const QString& folder)
{
    // A backup is written where a link in its place leads only when the rule for links follows
    // it; a link it refuses is replaced itself.
    DataFilePlace places[2];
    for (int i = 0; i < 2; ++i) {
        places[i] = DataFilePlace::of(platform::inFolder(folder, QLatin1String(kCopies[i].to)));
        if (places[i].refused() && !QFile::remove(places[i].path))
            return logFailure(Status::failure(cannotCreateMessage(kCopies[i].to)), "backup",
                              places[i].path);
    }
    // Both copies are written completely before either old backup is replaced, so that a
    // failure leaves the two old backups together.
    QSaveFile addressBackup(places[0].target);
    QSaveFile treeBackup(places[1].target);
    QSaveFile* const targets[] = {&addressBackup, &treeBackup};
    for (int i = 0; i < 2; ++i) {
        QSaveFile& target = *targets[i];
        target.setDirectWriteFallback(false);
        const QString to = platform::inFolder(folder, QLatin1String(kCopies[i].to));
        if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return logFailure(Status::failure(cannotCreateMessage(kCopies[i].to)), "backup", to,
                              &target);
        const QString from = platform::inFolder(folder, QLatin1String(kCopies[i].from));
        const Status copied = copyFileInto(from, kCopies[i].from, target);
        if (!copied)
            return logFailure(copied, "backup", target.error() != QFileDevice::NoError ? to : from,
                              &target);
        if (!target.flush())
            return logFailure(Status::failure(writeErrorMessage()), "backup", to, &target);
    }
    for (int i = 0; i < 2; ++i) {
        if (!platform::DiskFiles::sync(*targets[i]))
            return logFailure(Status::failure(writeErrorMessage()), "backup",
                              platform::inFolder(folder, QLatin1String(kCopies[i].to)), targets[i]);
    }
    // The new names reach the disk too, before the backup is reported done. The copies are
    // whole either way, so a folder that cannot be synced fails nothing.
    platform::DiskFiles::syncFolder(folder);
    return Status::success();
}

} // namespace linkbar::storage
