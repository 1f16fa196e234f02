#include "platform/DataFolder.h"

namespace linkbar::platform {

// On Windows the data files always live beside the program, as they always have: there is no
// other folder to fall back to.
QString userDataFolder()
{
    return QString();
}

} // namespace linkbar::platform
