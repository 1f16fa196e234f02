#pragma once

#include "platform/DiskFiles.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// Stands in for the disk-file service while it lives: every sync, rename and folder sync is
// done as the system does it and written down, in order, as one line each:
//   "sync NAME"             a file written through QSaveFile reached the disk under NAME
//   "rename FROM TO"        FROM replaced TO
//   "syncFolder FOLDER"     the folder's entries reached the disk
// Paths inside `folder` are given relative to it ("." for the folder itself). Beside each call
// the names in `folder` as the call began are kept, so a test can tell what stood there then.
class RecordingDiskFiles final : public linkbar::platform::DiskFiles::Service
{
public:
    explicit RecordingDiskFiles(const QString& folder);
    ~RecordingDiskFiles() override;
    RecordingDiskFiles(const RecordingDiskFiles&) = delete;
    RecordingDiskFiles& operator=(const RecordingDiskFiles&) = delete;

    bool sync(QSaveFile& file) override;
    bool replace(const QString& from, const QString& to) override;
    bool syncFolder(const QString& folder) override;

    QStringList calls;
    QList<QStringList> namesAt; // one per call

private:
    void record(const QString& call);
    QString shortPath(const QString& path) const;
    QString m_folder;
};

} // namespace testsupport
