#pragma once

#include <QDir>
#include <QFile>
#include <QString>

namespace storagetest {

// Takes the write permission from a folder while it lives.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& folder) : m_folder(folder)
    {
        m_old = QFile::permissions(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
    ~ReadOnlyFolder() { QFile::setPermissions(m_folder, m_old); }

    // False when this process may write there all the same (as the superuser may).
    bool blocksWrites() const
    {
        QFile probe(QDir(m_folder).filePath("probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }

private:
    QString m_folder;
    QFile::Permissions m_old;
};

} // namespace storagetest
