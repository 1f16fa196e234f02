/*
 * Swaps a folder's permissions for read and execute only, and puts the old ones back on
 * destruction.
 */
#include "support/ReadOnlyFolder.h"

#include <QDir>

namespace testsupport {

ReadOnlyFolder::ReadOnlyFolder(const QString& folder)
    : m_folder(folder), m_old(QFile::permissions(folder))
{
    if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther))
        qFatal("cannot take the write permission from the fixture folder %s", qPrintable(folder));
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    QFile::setPermissions(m_folder, m_old);
}

bool ReadOnlyFolder::blocksWrites() const
{
    // Tries a real write, since permission bits do not bind every user. The folder must not hold a
    // "probe" of its own: it would be emptied and removed.
    QFile probe(QDir(m_folder).filePath(QStringLiteral("probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return true;
    probe.remove();
    return false;
}

} // namespace testsupport
