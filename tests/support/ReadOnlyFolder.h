#pragma once

#include <QFile>
#include <QString>

namespace testsupport {

// Takes the write permission from a folder while it lives.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // False when this process may write there all the same (as the superuser may).
    bool blocksWrites() const;

private:
    QString m_folder;
    QFile::Permissions m_old;
};

} // namespace testsupport
