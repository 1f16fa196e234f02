/*
 * Streams a data file into a device in pieces of at most 64 KiB, so that memory use does not grow
 * with the file; on a failure midway, the target keeps what was already written.
 */
#include "storage/FileCopy.h"

#include "storage/DataFilePlace.h"
#include "storage/FileMessages.h"

#include <QFile>

namespace linkbar::storage {

namespace {

constexpr qint64 kCopyChunk = qint64{64} * 1024;

} // namespace

Status copyFileInto(const QString& source, const char* sourceName, QIODevice& target)
{
    const DataFilePlace place = DataFilePlace::of(source);
    if (place.refused())
        return Status::failure(place.refusal(sourceName));
    QFile from;
    if (!place.open(from))
        return Status::failure(cannotOpenMessage(sourceName));
    // Left uninitialized because only the n bytes just read are written on.
    QByteArray chunk(kCopyChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = from.read(chunk.data(), kCopyChunk);
        if (n < 0)
            return Status::failure(readErrorMessage());
        if (n == 0)
            return Status::success();
        // A partial write counts as a failure and is not retried.
        if (target.write(chunk.constData(), n) != n)
            return Status::failure(writeErrorMessage());
    }
}

} // namespace linkbar::storage
