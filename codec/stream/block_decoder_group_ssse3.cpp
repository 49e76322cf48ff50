// The SSSE3 twin of the group loop: the list's first 16 entries in one
// 16-byte register, and a move to the front among them one byte shuffle.
// Compiled for SSSE3 whatever the build's target; run only where UseSsse3()
// says so.
#include "codec/stream/block_decoder_group.h"
#include "codec/stream/simd_dispatch.h"

#if NORIX_HAVE_SSE2_TWINS
#include <tmmintrin.h>

namespace norix::codec::symbols {
namespace {

// Per list position below 16: the shuffle that moves the entry there to the
// front and the entries before it one place back.
struct ToFrontShuffles {
    alignas(16) std::uint8_t lanes[16][16];
};

constexpr ToFrontShuffles MakeToFrontShuffles() {
    ToFrontShuffles shuffles{};
    for (int position = 0; position < 16; ++position) {
        for (int lane = 0; lane < 16; ++lane) {
            const int from = lane == 0 ? position : lane <= position ? lane - 1 : lane;
            shuffles.lanes[position][lane] = static_cast<std::uint8_t>(from);
        }
    }
    return shuffles;
}

constexpr ToFrontShuffles kToFront = MakeToFrontShuffles();

// FrontList's twin: entry k in byte k of one register.
class ShuffleFrontList {
public:
    static constexpr int kHeld = 16;

    NORIX_TARGET_SSSE3 explicit ShuffleFrontList(std::uint8_t* list)
        : list_(list), front_(_mm_loadu_si128(reinterpret_cast<const __m128i*>(list))) {}

    NORIX_TARGET_SSSE3 void Save() const { _mm_storeu_si128(reinterpret_cast<__m128i*>(list_), front_); }

    NORIX_TARGET_SSSE3 std::uint8_t Front() const { return static_cast<std::uint8_t>(_mm_cvtsi128_si32(front_)); }

    NORIX_TARGET_SSSE3 std::uint8_t Take(int position) {
        if (position < kHeld) {
            front_ = _mm_shuffle_epi8(front_, _mm_load_si128(reinterpret_cast<const __m128i*>(kToFront.lanes[position])));
            return Front();
        }
        const std::uint8_t value = list_[position];
        // Entries kHeld .. position - 1 move back; the shift may scribble on
        // the stale copy of the held entries, which Save rewrites.
        ShiftListBack(list_ + kHeld, position - kHeld);
        list_[kHeld] = static_cast<std::uint8_t>(_mm_extract_epi16(front_, 7) >> 8);
        front_ = _mm_or_si128(_mm_slli_si128(front_, 1), _mm_cvtsi32_si128(value));
        return value;
    }

private:
    std::uint8_t* list_;
    __m128i front_;
};

}  // namespace

NORIX_TARGET_SSSE3 SymbolStep WholeGroupSsse3(const HuffmanDecodeTable& table, int endOfBlock, GroupBits& group,
                                              SymbolOutput& output, std::uint8_t* list, int& left) {
    return WholeGroupWith<ShuffleFrontList>(table, endOfBlock, group, output, list, left);
}

}  // namespace norix::codec::symbols

#else

namespace norix::codec::symbols {

// No SSSE3 on this processor family: UseSsse3() is always false here.
SymbolStep WholeGroupSsse3(const HuffmanDecodeTable& table, int endOfBlock, GroupBits& group, SymbolOutput& output,
                           std::uint8_t* list, int& left) {
    return WholeGroupPlain(table, endOfBlock, group, output, list, left);
}

}  // namespace norix::codec::symbols

#endif
