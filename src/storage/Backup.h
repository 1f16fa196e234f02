#pragma once

#include "model/Status.h"

#include <QString>

namespace linkbar::storage {

inline const char kTreeBackupName[] = "eadress.bak";
inline const char kAddressBackupName[] = "urlmail.bak";

// Copies "urlmail.ead" to "urlmail.bak", then "eadress.ead" to "eadress.bak", as they are on
// disk. A failed step leaves that backup as it was. A data file or backup that is a link is
// followed only as the rule for links allows (DataFilePlace); a backup name that is a link the
// rule refuses is removed first and replaced by the copy.
Status CopyDataFilesToBackup(const QString& folder);

} // namespace linkbar::storage
