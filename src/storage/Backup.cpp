#include "storage/Backup.h"

#include "platform/ProgramFolder.h"
#include "storage/DataFiles.h"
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
        if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return Status::failure(cannotCreateMessage(kCopies[i].to));
        const Status copied = copyFileInto(
            platform::inFolder(folder, QLatin1String(kCopies[i].from)), kCopies[i].from, target);
        if (!copied)
            return copied;
        if (!target.flush())
            return Status::failure(writeErrorMessage());
    }
    for (QSaveFile* target : targets) {
        if (!target->commit())
            return Status::failure(writeErrorMessage());
    }
    return Status::success();
}

} // namespace linkbar::storage
