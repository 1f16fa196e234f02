#include "platform/Memory.h"

namespace linkbar::platform {

void preferLargePages(void* /*data*/, std::size_t /*size*/)
{
    // Large pages on Windows need a privilege a user does not have by default.
}

} // namespace linkbar::platform
