#include "storage/LineBreaks.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define LINKBAR_HAVE_SSE2 1
#include <emmintrin.h>
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif
#endif

namespace linkbar::storage {

namespace {

#ifdef LINKBAR_HAVE_SSE2
// The index of the lowest set bit of a nonzero mask.
int lowestBit(unsigned mask)
{
#if defined(_MSC_VER) && !defined(__clang__)
    unsigned long index = 0;
    _BitScanForward(&index, mask);
    return int(index);
#else
    return __builtin_ctz(mask);
#endif
}
#endif

} // namespace

const char* findLineBreakPortable(const char* p, const char* stop)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    while (stop - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t cr = word ^ (ones * '\r');
        const std::uint64_t lf = word ^ (ones * '\n');
        // Nonzero exactly when one of the bytes is zero, that is a CR or an LF in word.
        if ((((cr - ones) & ~cr) | ((lf - ones) & ~lf)) & highs)
            break;
        p += 8;
    }
    while (p != stop && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

const char* findLineBreak(const char* p, const char* stop)
{
#ifdef LINKBAR_HAVE_SSE2
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (stop - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0)
            return p + lowestBit(mask);
        p += 16;
    }
    while (p != stop && *p != '\r' && *p != '\n')
        ++p;
    return p;
#else
    return findLineBreakPortable(p, stop);
#endif
}

long long countLineBreaksPortable(const char* p, const char* stop)
{
    long long breaks = 0;
    bool afterCr = false;
    for (; p != stop; ++p) {
        const bool cr = *p == '\r';
        const bool lf = *p == '\n';
        breaks += (cr || (lf && !afterCr)) ? 1 : 0;
        afterCr = cr;
    }
    return breaks;
}

long long countLineBreaks(const char* p, const char* stop)
{
#ifdef LINKBAR_HAVE_SSE2
    if (stop - p < 17)
        return countLineBreaksPortable(p, stop);
    // The first byte alone, so that each block below may look at the byte before it.
    long long breaks = (*p == '\r' || *p == '\n') ? 1 : 0;
    ++p;
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (stop - p >= 16) {
        // Each byte of the counts goes up by one per block at most: 255 blocks before they are
        // added up.
        __m128i counts = zero;
        for (int blocks = 0; blocks < 255 && stop - p >= 16; ++blocks, p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
            // A CR, or an LF that does not follow a CR (that one ends the CR's break): all ones.
            const __m128i lone =
                _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(bytes, lf));
            counts = _mm_sub_epi8(counts, _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), lone));
        }
        const __m128i sums = _mm_sad_epu8(counts, zero);
        breaks += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
    if (p != stop && p[-1] == '\r' && *p == '\n')
        ++p; // the rest of a CR LF counted already
    return breaks + countLineBreaksPortable(p, stop);
#else
    return countLineBreaksPortable(p, stop);
#endif
}

} // namespace linkbar::storage
