#pragma once

namespace linkbar::storage {

// The first CR or LF in [p, stop), or stop. Sixteen bytes at a time where the processor has
// SSE2, otherwise findLineBreakPortable.
const char* findLineBreak(const char* p, const char* stop);

// The same search in plain C++, eight bytes at a time: for processors without SSE2, and to
// check the fast search against.
const char* findLineBreakPortable(const char* p, const char* stop);

} // namespace linkbar::storage
