// The move-to-front list as 16-byte lanes: one compare finds x among 16
// entries, and the shift towards the back moves 16 entries at once. Compiled
// for SSE2 whatever the build's target; run only where UseSse2() says so.
#include "codec/stream/move_to_front_list.h"
#include "codec/stream/simd_dispatch.h"

#if NORIX_HAVE_SSE2_TWINS
#include <emmintrin.h>

namespace norix::codec::mtf {
namespace {

class Sse2List {
public:
    explicit Sse2List(int count) {
        for (int k = 0; k < 256; ++k) list_[k] = static_cast<unsigned char>(k < count ? k : 0xFF);
    }

    unsigned char Front() const { return list_[0]; }

    NORIX_TARGET_SSE2 int MoveToFront(unsigned char x) {
        const __m128i wanted = _mm_set1_epi8(static_cast<char>(x));
        const __m128i laneIndex = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        __m128i carried = _mm_cvtsi32_si128(x);  // enters lane 0 of the first chunk
        for (int base = 0;; base += 16) {
            auto* chunk = reinterpret_cast<__m128i*>(list_ + base);
            const __m128i v = _mm_load_si128(chunk);
            const __m128i shifted = _mm_or_si128(_mm_slli_si128(v, 1), carried);
            const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted)));
            if (hits != 0) {
                const int lane = __builtin_ctz(hits);
                // Lanes up to x's take their predecessor; the rest stay.
                const __m128i stays = _mm_cmpgt_epi8(laneIndex, _mm_set1_epi8(static_cast<char>(lane)));
                _mm_store_si128(chunk, _mm_or_si128(_mm_and_si128(stays, v), _mm_andnot_si128(stays, shifted)));
                return base + lane;
            }
            carried = _mm_srli_si128(v, 15);
            _mm_store_si128(chunk, shifted);
        }
    }

private:
    alignas(16) unsigned char list_[256];
};

}  // namespace

NORIX_TARGET_SSE2 MoveToFrontOutput EncodeSse2(const unsigned char* block, const std::uint32_t* position,
                                               std::uint32_t length, const bool* used,
                                               unsigned char* symbols, std::uint32_t* frequency) {
    return EncodeWith<Sse2List>(block, position, length, used, symbols, frequency);
}

}  // namespace norix::codec::mtf

#else

namespace norix::codec::mtf {

// No SSE2 on this processor family: UseSse2() is always false here.
MoveToFrontOutput EncodeSse2(const unsigned char* block, const std::uint32_t* position,
                             std::uint32_t length, const bool* used, unsigned char* symbols,
                             std::uint32_t* frequency) {
    return EncodePlain(block, position, length, used, symbols, frequency);
}

}  // namespace norix::codec::mtf

#endif
