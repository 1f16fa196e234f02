#pragma once

#include "model/Status.h"

#include <QString>

class QIODevice;

namespace linkbar::storage {

// Copies the bytes of the regular file at `source` to `target`, as they are. Fails with
// "Cannot open file %s" (`sourceName` in place of %s) when the source is not a regular file or
// cannot be opened, "Stream read error" or "Stream write error".
Status copyFileInto(const QString& source, const char* sourceName, QIODevice& target);

} // namespace linkbar::storage
