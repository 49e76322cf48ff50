// The move-to-front coding loop, written once over the list it moves entries
// in: the plain list and its SSE2 twin each instantiate it in their own file
// (move_to_front_list_plain.cpp, move_to_front_list_sse2.cpp). Internal to the
// entropy stage.
#pragma once

#include <cstdint>
#include <cstring>

#include "codec/stream/format_constants.h"
#include "codec/stream/encoder_entropy.h"

#if defined(__GNUC__)
#define NORIX_MTF_INLINE inline __attribute__((always_inline))
#else
#define NORIX_MTF_INLINE inline
#endif

namespace norix::codec::mtf {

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

// Index of the lowest set bit of x (x not 0).
inline std::uint32_t LowestSetBit(std::uint64_t x) {
#if defined(__GNUC__)
    return static_cast<std::uint32_t>(__builtin_ctzll(x));
#else
    std::uint32_t n = 0;
    while ((x & 1) == 0) {
        x >>= 1;
        ++n;
    }
    return n;
#endif
}

// Moves x, which `list` must hold, to the front and returns its former index:
// the search and the shift are one loop that carries each entry one place
// back until x is reached.
inline int MoveEntryToFront(unsigned char* list, unsigned char x) {
    unsigned char carried = list[0];
    int j = 0;
    while (carried != x) {
        ++j;
        const unsigned char here = list[j];
        list[j] = carried;
        carried = here;
    }
    list[0] = x;
    return j;
}

// `List` holds the symbols 0 .. usedCount - 1, in order, when constructed
// with usedCount; Front() is its first entry and MoveToFront(x) moves x there
// and returns x's former index.
template <class List>
NORIX_MTF_INLINE MoveToFrontOutput EncodeWith(const unsigned char* block, const std::uint32_t* position,
                                              std::uint32_t length, const bool* used,
                                              unsigned char* symbols, std::uint32_t* frequency) {
    unsigned char byteToSymbol[256];
    int usedCount = 0;
    for (int v = 0; v < 256; ++v)
        if (used[v]) byteToSymbol[v] = static_cast<unsigned char>(usedCount++);
    const int endOfBlock = usedCount + 1;
    for (int s = 0; s <= endOfBlock; ++s) frequency[s] = 0;

    List list(usedCount);
    SymbolSink sink(symbols, frequency);
    // The bytes are gathered a piece at a time before they are coded: the
    // reads land all over the block, and apart from the list's dependency
    // chain their cache misses overlap. The front of the list is always the
    // byte coded last, so a byte equal to its predecessor codes as a zero;
    // a bit mask of the bytes that differ from their predecessors leads from
    // one list move to the next, over whole runs of zeros at once.
    constexpr std::uint32_t kPiece = 256;
    constexpr std::uint32_t kMaskBits = 64;
    unsigned char piece[kPiece];
    std::uint64_t differs[kPiece / kMaskBits];
    unsigned char previous = list.Front();
    std::uint32_t zeros = 0;  // since the last list move, up to the piece's start
    for (std::uint32_t start = 0; start < length; start += kPiece) {
        const std::uint32_t count = length - start < kPiece ? length - start : kPiece;
        for (std::uint32_t t = 0; t < count; ++t) {
            const std::uint32_t p = position[start + t];
            piece[t] = byteToSymbol[block[p == 0 ? length - 1 : p - 1]];
        }
        for (std::uint32_t w = 0; w * kMaskBits < count; ++w) {
            std::uint64_t mask = 0;
            const std::uint32_t end = count - w * kMaskBits < kMaskBits ? count - w * kMaskBits : kMaskBits;
            for (std::uint32_t b = 0; b < end; ++b) {
                const unsigned char x = piece[w * kMaskBits + b];
                mask |= std::uint64_t{x != previous} << b;
                previous = x;
            }
            differs[w] = mask;
        }
        std::uint32_t runFrom = 0;  // first index of the piece after the last move
        for (std::uint32_t w = 0; w * kMaskBits < count; ++w) {
            for (std::uint64_t mask = differs[w]; mask != 0; mask &= mask - 1) {
                const std::uint32_t t = w * kMaskBits + LowestSetBit(mask);
                const std::uint32_t run = zeros + (t - runFrom);
                if (run > 0) sink.EmitZeroRun(run);
                sink.Emit(static_cast<std::uint16_t>(list.MoveToFront(piece[t]) + 1));
                zeros = 0;
                runFrom = t + 1;
            }
        }
        zeros += count - runFrom;
    }
    if (zeros > 0) sink.EmitZeroRun(zeros);
    sink.Emit(static_cast<std::uint16_t>(endOfBlock));
    return {usedCount + 2, sink.Count()};
}

// The two twins, one file each.
MoveToFrontOutput EncodePlain(const unsigned char* block, const std::uint32_t* position,
                              std::uint32_t length, const bool* used, unsigned char* symbols,
                              std::uint32_t* frequency);
MoveToFrontOutput EncodeSse2(const unsigned char* block, const std::uint32_t* position,
                             std::uint32_t length, const bool* used, unsigned char* symbols,
                             std::uint32_t* frequency);

}  // namespace norix::codec::mtf
