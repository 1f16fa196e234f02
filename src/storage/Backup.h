#pragma once

#include "model/Status.h"

#include <QString>

namespace linkbar::storage {

inline const char kTreeBackupName[] = "eadress.bak";
inline const char kAddressBackupName[] = "urlmail.bak";

// Copies "urlmail.ead" to "urlmail.bak", then "eadress.ead" to "eadress.bak", as they are on
// disk. A failed step leaves that backup as it was.
Status CopyDataFilesToBackup(const QString& folder);

} // namespace linkbar::storage
