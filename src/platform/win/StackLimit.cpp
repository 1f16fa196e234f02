#include "platform/StackLimit.h"

namespace linkbar::platform {

// The main thread's stack is fixed when the program is linked (see src/app/CMakeLists.txt).
void reserveStackForDeepTrees() {}

} // namespace linkbar::platform
