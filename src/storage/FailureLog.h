#pragma once

#include "model/Status.h"

#include <initializer_list>

class QFileDevice;
class QString;

namespace linkbar::storage {

// Writes why a save or a backup failed to the standard error: the system's reason for each of
// `files` that has an error (or, when none has, the names of all of them), and the last system
// error number. The boxes show only the failure's own message. Returns `failure`.
Status logFailure(const Status& failure, const char* action,
                  std::initializer_list<const QFileDevice*> files);

// The same for one file named by `path`: the system's reason when `file` has an error, else the
// failure's own message. Returns `failure`.
Status logFailure(const Status& failure, const char* action, const QString& path,
                  const QFileDevice* file = nullptr);

} // namespace linkbar::storage
