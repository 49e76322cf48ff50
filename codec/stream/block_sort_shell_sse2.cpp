// The shell sort with four compare steps checked by one 16-byte compare per
// array. Compiled for SSE2 whatever the build's target; run only where
// UseSse2() says so.
#include "codec/stream/block_sort_sorter.h"

#if NORIX_HAVE_SSE2_TWINS
#include <emmintrin.h>

namespace norix::codec::blocksort {
namespace {

struct Sse2Steps {
    NORIX_TARGET_SSE2 static bool FourStepsAgree(const unsigned char* b1, const unsigned char* b2,
                                                 const std::uint16_t* q1, const std::uint16_t* q2) {
        const auto* vb1 = reinterpret_cast<const __m128i*>(b1);
        const auto* vb2 = reinterpret_cast<const __m128i*>(b2);
        const auto* vq1 = reinterpret_cast<const __m128i*>(q1);
        const auto* vq2 = reinterpret_cast<const __m128i*>(q2);
        const __m128i bytes = _mm_xor_si128(_mm_loadu_si128(vb1), _mm_loadu_si128(vb2));
        const __m128i ranksLow = _mm_xor_si128(_mm_loadu_si128(vq1), _mm_loadu_si128(vq2));
        const __m128i ranksHigh = _mm_xor_si128(_mm_loadu_si128(vq1 + 1), _mm_loadu_si128(vq2 + 1));
        const __m128i diff = _mm_or_si128(bytes, _mm_or_si128(ranksLow, ranksHigh));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) == 0xFFFF;
    }
};

}  // namespace

NORIX_TARGET_SSE2 void BlockSorter::ShellSortSse2(std::int32_t lo, std::int32_t hi, std::int32_t depth) {
    ShellSortWith<Sse2Steps>(lo, hi, depth);
}

}  // namespace norix::codec::blocksort

#else

namespace norix::codec::blocksort {

// No SSE2 on this processor family: UseSse2() is always false here.
void BlockSorter::ShellSortSse2(std::int32_t lo, std::int32_t hi, std::int32_t depth) {
    ShellSortPlain(lo, hi, depth);
}

}  // namespace norix::codec::blocksort

#endif
