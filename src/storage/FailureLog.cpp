/*
 * Logs a failure as a qWarning and hands the same Status back, so that a caller can log and return
 * in one statement. Both overloads read errno on entry, so a call made between the failing
 * operation and the log may cost the real error number. They differ in how they choose the reason:
 * one looks through a list of files, the other takes a path and perhaps a file.
 */
#include "storage/FailureLog.h"

#include <QDir>
#include <QFileDevice>
#include <QStringList>
#include <QtGlobal>
#include <cerrno>
#include <cstring>

namespace linkbar::storage {

Status logFailure(const Status& failure, const char* action,
                  std::initializer_list<const QFileDevice*> files)
{
    // Read first: anything called below may change it.
    const int error = errno;
    // With two files of which one has an error, that one gets a line and the summary below is
    // skipped.
    bool named = false;
    for (const QFileDevice* file : files) {
        if (file->error() == QFileDevice::NoError)
            continue;
        qWarning("linkbar: %s failed: %s: %s (errno %d: %s)", action,
                 qPrintable(QDir::toNativeSeparators(file->fileName())),
                 qPrintable(file->errorString()), error, std::strerror(error));
        named = true;
    }
    if (named)
        return failure;
    // A short write sets no error on the file: name the files that were being written.
    QStringList names;
    for (const QFileDevice* file : files)
        names << QDir::toNativeSeparators(file->fileName());
    qWarning("linkbar: %s failed: %s: %s (errno %d: %s)", action,
             qPrintable(names.join(QStringLiteral(", "))), qPrintable(failure.message()), error,
             std::strerror(error));
    return failure;
}

Status logFailure(const Status& failure, const char* action, const QString& path,
                  const QFileDevice* file)
{
    const int error = errno;
    // The null test must come first, since the file is optional.
    const QString reason = file != nullptr && file->error() != QFileDevice::NoError
                               ? file->errorString()
                               : failure.message();
    qWarning("linkbar: %s failed: %s: %s (errno %d: %s)", action,
             qPrintable(QDir::toNativeSeparators(path)), qPrintable(reason), error,
             std::strerror(error));
    return failure;
}

} // namespace linkbar::storage
