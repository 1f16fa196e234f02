#pragma once

namespace linkbar::platform {

// The tree view lays out its open branches recursively, one call per open level, so a branch
// open 100,000 levels deep needs far more than the usual 8 MiB of stack. Raises the main
// thread's stack limit to what such a tree needs, as far as the system allows. Call first
// thing in main(), before any window exists; harmless where there is no such limit.
void reserveStackForDeepTrees();

} // namespace linkbar::platform
