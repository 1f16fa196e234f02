#pragma once

namespace linkbar::storage {

// The first CR or LF in [p, stop), or stop. Sixteen bytes at a time where the processor has
// SSE2, otherwise findLineBreakPortable.
const char* findLineBreak(const char* p, const char* stop);

// The same search in plain C++, eight bytes at a time: for processors without SSE2, and to
// check the fast search against.
const char* findLineBreakPortable(const char* p, const char* stop);

// The number of line breaks in [p, stop): each CR and each LF, a CR LF once. Sixteen bytes at a
// time where the processor has SSE2, with no work per line.
long long countLineBreaks(const char* p, const char* stop);

// The same count, a byte at a time.
long long countLineBreaksPortable(const char* p, const char* stop);

} // namespace linkbar::storage
