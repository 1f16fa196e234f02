#pragma once

#include <QString>

namespace linkbar::platform {

// The current user's Favorites folder, without a trailing separator, or an empty string when
// the system cannot name one. The folder itself may not exist.
QString favoritesFolder();

} // namespace linkbar::platform
