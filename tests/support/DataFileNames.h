#pragma once

#include "storage/Backup.h"
#include "storage/DataFiles.h"

#include <QString>

namespace testsupport {

// The names of the data files and their backups, as the program itself spells them.
inline const QString kTreeFile = QString::fromLatin1(linkbar::storage::kTreeFileName);
inline const QString kAddressFile = QString::fromLatin1(linkbar::storage::kAddressFileName);
inline const QString kTreeBackup = QString::fromLatin1(linkbar::storage::kTreeBackupName);
inline const QString kAddressBackup = QString::fromLatin1(linkbar::storage::kAddressBackupName);

} // namespace testsupport
