#include "platform/Memory.h"

#include <cstdint>
#include <sys/mman.h>

namespace linkbar::platform {

void preferLargePages(void* data, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    // Elsewhere than x86-64 and most arm64 systems the advice is simply taken for less or
    // refused.
    constexpr std::size_t kLarge = kLargePageBytes;
    char* const bytes = static_cast<char*>(data);
    const std::size_t skip = (kLarge - reinterpret_cast<std::uintptr_t>(bytes) % kLarge) % kLarge;
    if (size > skip && (size - skip) / kLarge > 0)
        (void)madvise(bytes + skip, (size - skip) / kLarge * kLarge, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

} // namespace linkbar::platform
