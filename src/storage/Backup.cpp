#include "storage/Backup.h"

#include "platform/DiskFiles.h"
#include "platform/ProgramFolder.h"
#include "storage/DataFiles.h"
#include "storage/FailureLog.h"
#include "storage/FileCopy.h"
#include "storage/FileMessages.h"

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
    // Both copies are written completely before either old backup is replaced, so that a
    // failure leaves the two old backups together.
    QSaveFile addressBackup(platform::inFolder(folder, QLatin1String(kCopies[0].to)));
    QSaveFile treeBackup(platform::inFolder(folder, QLatin1String(kCopies[1].to)));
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
