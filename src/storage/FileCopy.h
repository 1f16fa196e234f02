#pragma once

#include "model/Status.h"

#include <QString>

class QIODevice;

namespace linkbar::storage {

// Copies the bytes of the data file at `source` to `target`, as they are. Fails with
// "Cannot open file %s" (`sourceName` in place of %s) when the source is not a regular file,
// cannot be opened or is a link the rule for links refuses (DataFilePlace), "Stream read error"
// or "Stream write error".
Status copyFileInto(const QString& source, const char* sourceName, QIODevice& target);

} // namespace linkbar::storage
