#include "codec/stream/move_to_front_encode.h"

#include "codec/stream/format_constants.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace norix::codec {
namespace {

#if defined(__SSE2__)
// The list as 16-byte lanes: one compare finds x among 16 entries, and the
// shift towards the back moves 16 entries at once instead of a search and a
// byte copy per entry.
class MoveToFrontList {
public:
    explicit MoveToFrontList(int count) {
        for (int k = 0; k < 256; ++k) list_[k] = static_cast<unsigned char>(k < count ? k : 0xFF);
    }

    unsigned char Front() const { return list_[0]; }

    // Moves x (which is in the list) to the front; returns its former index.
    int MoveToFront(unsigned char x) {
        const __m128i wanted = _mm_set1_epi8(static_cast<char>(x));
        __m128i carried = _mm_cvtsi32_si128(x);  // enters lane 0 of the first chunk
        for (int base = 0;; base += 16) {
            auto* chunk = reinterpret_cast<__m128i*>(list_ + base);
            const __m128i v = _mm_load_si128(chunk);
            const __m128i shifted = _mm_or_si128(_mm_slli_si128(v, 1), carried);
            const unsigned hits =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted)));
            if (hits != 0) {
                const int lane = __builtin_ctz(hits);
                // Lanes up to x's take their predecessor; the rest stay.
                const __m128i stays =
                    _mm_cmpgt_epi8(kLaneIndex(), _mm_set1_epi8(static_cast<char>(lane)));
                _mm_store_si128(chunk, _mm_or_si128(_mm_and_si128(stays, v),
                                                    _mm_andnot_si128(stays, shifted)));
                return base + lane;
            }
            carried = _mm_srli_si128(v, 15);
            _mm_store_si128(chunk, shifted);
        }
    }

private:
    static __m128i kLaneIndex() {
        return _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    }

    alignas(16) unsigned char list_[256];
};
#else
class MoveToFrontList {
public:
    explicit MoveToFrontList(int count) : count_(count) {
        for (int k = 0; k < 256; ++k) list_[k] = static_cast<unsigned char>(k);
    }

    unsigned char Front() const { return list_[0]; }

    int MoveToFront(unsigned char x) {
        int j = 1;
        if (list_[1] == x) {
            list_[1] = list_[0];  // the most common case, without a search
        } else {
            const auto* found =
                static_cast<const unsigned char*>(std::memchr(list_ + 2, x, count_ - 2));
            j = static_cast<int>(found - list_);
            std::memmove(list_ + 1, list_, static_cast<std::size_t>(j));
        }
        list_[0] = x;
        return j;
    }

private:
    unsigned char list_[256];
    int count_;
};
#endif

class SymbolSink {
public:
    SymbolSink(unsigned char* symbols, std::uint32_t* frequency)
        : symbols_(symbols), frequency_(frequency) {}

    void Emit(std::uint16_t symbol) {
        std::memcpy(symbols_ + 2 * static_cast<std::size_t>(count_), &symbol, sizeof symbol);
        ++count_;
        ++frequency_[symbol];
    }

    // A run of z front bytes: the digits of z in bijective base 2, least
    // significant first (RUNA = 1, RUNB = 2).
    void EmitZeroRun(std::uint32_t z) {
        std::uint32_t r = z - 1;
        for (;;) {
            Emit((r & 1) ? format::kRunB : format::kRunA);
            if (r < 2) break;
            r = (r - 2) / 2;
        }
    }

    std::uint32_t Count() const { return count_; }

private:
    unsigned char* symbols_;
    std::uint32_t* frequency_;
    std::uint32_t count_ = 0;
};

}  // namespace

MoveToFrontOutput MoveToFrontEncode(const unsigned char* block, const std::uint32_t* position,
                                    std::uint32_t length, const bool* used,
                                    unsigned char* symbols, std::uint32_t* frequency) {
    unsigned char byteToSymbol[256];
    int usedCount = 0;
    for (int v = 0; v < 256; ++v)
        if (used[v]) byteToSymbol[v] = static_cast<unsigned char>(usedCount++);
    const int endOfBlock = usedCount + 1;
    for (int s = 0; s <= endOfBlock; ++s) frequency[s] = 0;

    MoveToFrontList list(usedCount);
    SymbolSink sink(symbols, frequency);
    std::uint32_t zeros = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::uint32_t p = position[i];
        const unsigned char x = byteToSymbol[block[p == 0 ? length - 1 : p - 1]];
        if (list.Front() == x) {
            ++zeros;
            continue;
        }
        if (zeros > 0) {
            sink.EmitZeroRun(zeros);
            zeros = 0;
        }
        sink.Emit(static_cast<std::uint16_t>(list.MoveToFront(x) + 1));
    }
    if (zeros > 0) sink.EmitZeroRun(zeros);
    sink.Emit(static_cast<std::uint16_t>(endOfBlock));
    return {usedCount + 2, sink.Count()};
}

}  // namespace norix::codec
