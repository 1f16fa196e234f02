#include "platform/DisplaySession.h"

namespace linkbar::platform {

// Windows always has its desktop.
bool prepareDisplay(int, char**)
{
    return true;
}

} // namespace linkbar::platform
