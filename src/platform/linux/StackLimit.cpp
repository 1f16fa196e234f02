#include "platform/StackLimit.h"

#include <sys/resource.h>

namespace linkbar::platform {

void reserveStackForDeepTrees()
{
    // With 8 MiB a sanitizer build runs out between 20,000 and 40,000 open levels; 64 MiB holds
    // 100,000. The main thread's stack grows on demand up to this limit; threads started later
    // keep their own default size.
    constexpr rlim_t kWanted = rlim_t(64) << 20;
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0)
        return;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kWanted)
        return;
    limit.rlim_cur =
        (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= kWanted) ? kWanted : limit.rlim_max;
    setrlimit(RLIMIT_STACK, &limit);
}

} // namespace linkbar::platform
