/*
 * Installs itself as the disk-file service, notes each call with the folder's names, then passes
 * the call to the system's service and returns its result.
 */
#include "support/RecordingDiskFiles.h"

#include <QDir>
#include <QSaveFile>

using linkbar::platform::DiskFiles;

namespace testsupport {

RecordingDiskFiles::RecordingDiskFiles(const QString& folder)
    : m_folder(QDir(folder).absolutePath())
{
    DiskFiles::setService(this);
}

RecordingDiskFiles::~RecordingDiskFiles()
{
    // Clears the service and does not bring back an earlier one, so two of these must not overlap.
    DiskFiles::setService(nullptr);
}

QString RecordingDiskFiles::shortPath(const QString& path) const
{
    // A path outside the folder comes out as "../x" and is noted in full instead.
    const QString relative = QDir(m_folder).relativeFilePath(path);
    return relative.startsWith(QLatin1String("..")) ? QDir::cleanPath(path) : relative;
}

void RecordingDiskFiles::record(const QString& call)
{
    calls << call;
    namesAt << QDir(m_folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot);
}

bool RecordingDiskFiles::sync(QSaveFile& file)
{
    // Recorded before the sync runs, so the names show the folder as it was; fileName() is the
    // target's name, not the temporary file's.
    record(QStringLiteral("sync ") + shortPath(file.fileName()));
    return DiskFiles::system().sync(file);
}

bool RecordingDiskFiles::replace(const QString& from, const QString& to)
{
    record(QStringLiteral("rename %1 %2").arg(shortPath(from), shortPath(to)));
    return DiskFiles::system().replace(from, to);
}

bool RecordingDiskFiles::syncFolder(const QString& folder)
{
    record(QStringLiteral("syncFolder ") + shortPath(folder));
    return DiskFiles::system().syncFolder(folder);
}

} // namespace testsupport
