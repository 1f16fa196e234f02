#include "platform/AddressOpener.h"

namespace linkbar::platform {

void DesktopOpener::open(const QByteArray&) {}

} // namespace linkbar::platform
