#pragma once

#include <cstddef>

namespace linkbar::platform {

// The size of the system's large memory pages where it has them (x86-64 and most arm64 systems).
constexpr std::size_t kLargePageBytes = std::size_t{2} * 1024 * 1024;

// Asks the system to back a large block of memory that is about to be filled with pages of its
// largest size where it can: filling tens of megabytes then takes a few faults, not one for every
// 4 KiB. Only whole large pages inside the block are asked for, so that no memory outside it is
// taken. Only a hint: nothing happens where the system has no such pages.
void preferLargePages(void* data, std::size_t size);

} // namespace linkbar::platform
