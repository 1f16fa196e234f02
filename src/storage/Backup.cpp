#include "storage/Backup.h"

#include "platform/ProgramFolder.h"
#include "storage/DataFiles.h"
#include "storage/FileMessages.h"

#include <QFile>
#include <QSaveFile>

namespace linkbar::storage {

namespace {

constexpr qint64 kCopyChunk = qint64{64} * 1024;

// Copies the bytes of one file to its backup. The old backup is replaced only by a complete
// copy; on any failure it stays as it was.
Status copyToBackup(const QString& folder, const char* from, const char* to)
{
    QFile source(platform::inFolder(folder, QString::fromLatin1(from)));
    if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Status::failure(cannotOpenMessage(from));
    QSaveFile target(platform::inFolder(folder, QString::fromLatin1(to)));
    target.setDirectWriteFallback(false);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Status::failure(cannotCreateMessage(to));

    QByteArray chunk(kCopyChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(chunk.data(), kCopyChunk);
        if (n < 0)
            return Status::failure(readErrorMessage());
        if (n == 0)
            break;
        if (target.write(chunk.constData(), n) != n)
            return Status::failure(writeErrorMessage());
    }
    if (!target.flush() || !target.commit())
        return Status::failure(writeErrorMessage());
    return Status::success();
}

} // namespace

Status CopyDataFilesToBackup(const QString& folder)
{
    Status s = copyToBackup(folder, kAddressFileName, kAddressBackupName);
    if (!s)
        return s;
    return copyToBackup(folder, kTreeFileName, kTreeBackupName);
}

} // namespace linkbar::storage
