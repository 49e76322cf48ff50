// The hot loop of a block's symbols (block_decoder_symbols.cpp): a whole
// group of symbols whose bits the input surely holds, decoded through the run
// lookup into the block's bytes. The move-to-front list keeps its front
// entries in registers: two words in the plain loop
// (block_decoder_group_plain.cpp), one 16-byte register moved with one byte
// shuffle in its SSSE3 twin (block_decoder_group_ssse3.cpp). Internal to the
// block decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "bytes/byte_order.h"
#include "codec/stream/block_decoder.h"
#include "codec/stream/huffman_decode.h"

#if defined(__GNUC__)
#define NORIX_GROUP_INLINE inline __attribute__((always_inline))
#else
#define NORIX_GROUP_INLINE inline
#endif

namespace norix::codec::symbols {

// The bits of a group of symbols that the window surely holds, with the
// eight bytes a top-up loads: no checks for the end of the input. The live
// bits stand at the top of the word, the next bit highest: a look at the next
// bits is one shift, and a word loaded from the input lands below them with
// one shift and one OR. Bits below the live ones are zero or the input bytes
// that follow, so ORing those bytes in again changes nothing.
struct GroupBits {
    std::uint64_t bits;
    int count;                  // live bits
    const unsigned char* next;  // the first byte not in the live bits

    // Tops the live bits up to 56 or more with the whole bytes that fit,
    // without a branch.
    void Refill() {
        bits |= LoadBigEndian64(next) >> count;
        next += static_cast<unsigned>(63 - count) >> 3;
        count |= 56;
    }
    // The next `n` (1 to 56) bits; they must be live.
    std::uint32_t Next(int n) const { return static_cast<std::uint32_t>(bits >> (64 - n)); }
    // Drops `n` (up to the live count) bits.
    void Skip(int n) {
        bits <<= n;
        count -= n;
    }
};

// Moves list entries 0 .. position - 1 one place back, 16 bytes per step from
// the back. The last step may reach up to 31 bytes before the list, into the
// padding the state keeps there, and leaves entry 0 to the caller. A byte
// loop here would become a call to the C runtime's memmove, which costs far
// more than the move for the short distances that dominate; a fixed step
// count instead of a tail of smaller moves keeps the branches predictable,
// and the positions below 32 take two steps without a loop whose length the
// processor would have to guess.
inline void ShiftListBack(std::uint8_t* list, int position) {
    struct Chunk {
        std::uint64_t low, high;
    };
    if (position <= 32) {
        Chunk back, front;
        std::memcpy(&back, list + position - 16, 16);
        std::memcpy(&front, list + position - 32, 16);
        std::memcpy(list + position - 15, &back, 16);
        std::memcpy(list + position - 31, &front, 16);
        return;
    }
    do {
        Chunk chunk;
        std::memcpy(&chunk, list + position - 16, 16);
        std::memcpy(list + position - 15, &chunk, 16);
        position -= 16;
    } while (position > 0);
}

constexpr std::uint64_t BytesBelow(int count) {
    return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

// Per list position below 16 (FrontList below): the bytes of each word that
// take the byte before them, in the list's order, when the entry at that
// position moves to the front.
struct FrontMoveMasks {
    std::uint64_t word0[16];
    std::uint64_t word1[16];
};

constexpr FrontMoveMasks MakeFrontMoveMasks() {
    FrontMoveMasks masks{};
    for (int position = 0; position < 16; ++position) {
        masks.word0[position] = BytesBelow(position + 1);
        masks.word1[position] = position < 8 ? 0 : BytesBelow(position - 7);
    }
    return masks;
}

inline constexpr FrontMoveMasks kFrontMoveMasks = MakeFrontMoveMasks();

// The move-to-front list with its first 16 entries in two words, entry k in
// byte k % 8 (lowest first) of word k / 8, and the others in memory. Most
// positions fall among the first 16, and there a move is a few register
// operations whose masks depend only on the position, instead of stores that
// the next symbol's loads must wait for.
class FrontList {
public:
    static constexpr int kHeld = 16;
    static_assert(kHeld == std::size(kFrontMoveMasks.word0));

    explicit FrontList(std::uint8_t* list)
        : list_(list), front0_(LoadLittleEndian64(list)), front1_(LoadLittleEndian64(list + 8)) {}

    // Writes the words back: the list in memory is whole again.
    void Save() const {
        StoreLittleEndian64(list_, front0_);
        StoreLittleEndian64(list_ + 8, front1_);
    }

    std::uint8_t Front() const { return static_cast<std::uint8_t>(front0_); }

    // Takes the entry at `position` and moves it to the front. Both words
    // shift up by one byte, and the masks keep the bytes past the position.
    std::uint8_t Take(int position) {
        if (position < kHeld) {
            const std::uint64_t inWord1 = 0 - std::uint64_t{static_cast<unsigned>(position) >> 3};
            const std::uint64_t word = front0_ ^ ((front0_ ^ front1_) & inWord1);
            const auto value = static_cast<std::uint8_t>(word >> ((8 * position) & 63));
            const std::uint64_t shifted1 = (front1_ << 8) | (front0_ >> 56);
            const std::uint64_t shifted0 = (front0_ << 8) | value;
            front1_ ^= (front1_ ^ shifted1) & kFrontMoveMasks.word1[position];
            front0_ ^= (front0_ ^ shifted0) & kFrontMoveMasks.word0[position];
            return value;
        }
        const std::uint8_t value = list_[position];
        // Entries kHeld .. position - 1 move back; the shift may scribble on
        // the stale copy of the held entries, which Save rewrites.
        ShiftListBack(list_ + kHeld, position - kHeld);
        list_[kHeld] = static_cast<std::uint8_t>(front1_ >> 56);
        front1_ = (front1_ << 8) | (front0_ >> 56);
        front0_ = (front0_ << 8) | value;
        return value;
    }

private:
    std::uint8_t* list_;
    std::uint64_t front0_;
    std::uint64_t front1_;
};

// Writes the block's bytes, one per position. A zero run is written digit by
// digit as its symbols arrive (the front byte stays in front throughout a
// run), so a run symbol and a move-to-front symbol take the same steps.
class BlockBytesWriter {
public:
    BlockBytesWriter(std::uint8_t* bytes, std::uint32_t length, std::uint32_t maxLength)
        : bytes_(bytes), out_(bytes + length), limit_(bytes + maxLength) {}

    // `copies` (at most kShortRun) copies of `value`, with one pair of stores
    // that may reach up to kBlockBytesSlack bytes past the block's end.
    void PutShort(std::uint8_t value, std::uint32_t copies) {
        const std::uint64_t pattern = 0x0101010101010101ull * value;
        std::memcpy(out_, &pattern, 8);
        std::memcpy(out_ + 8, &pattern, 8);
        out_ += copies;
    }
    // False when the copies would not fit in the block.
    bool PutLong(std::uint8_t value, std::uint32_t copies) {
        if (copies > static_cast<std::uint32_t>(limit_ - out_)) return false;
        const std::uint64_t pattern = 0x0101010101010101ull * value;
        for (std::uint32_t done = 0; done < copies; done += 8) std::memcpy(out_ + done, &pattern, 8);
        out_ += copies;
        return true;
    }
    // 0 or 1 copies of `value`, with one store.
    void PutOnce(std::uint8_t value, std::uint32_t copies) {
        *out_ = value;
        out_ += copies;
    }
    // After the puts of a symbol: false when they went past the block's end.
    bool Within() const { return out_ <= limit_; }

    // The length, never past the block's end.
    std::uint32_t Length() const { return static_cast<std::uint32_t>((out_ <= limit_ ? out_ : limit_) - bytes_); }

    // Runs this short take PutShort, and with a list byte after them the two
    // puts of a symbol stay within the slack past the block's end.
    static constexpr std::uint32_t kShortRun = kBlockBytesSlack - 1;

private:
    std::uint8_t* bytes_;  // with room for kBlockBytesSlack bytes past the block's end
    std::uint8_t* out_;
    std::uint8_t* limit_;
};

enum class SymbolStep { Next, BlockEnd, Bad };

// A symbol decoded on its own in the form of a run lookup entry.
inline std::uint32_t SingleSymbolEntry(const DecodedSymbol& decoded, int endOfBlock) {
    using namespace run_lookup;
    const auto symbol = static_cast<std::uint32_t>(decoded.symbol);
    const std::uint32_t entry = static_cast<std::uint32_t>(decoded.length) | 1u << kSymbolsShift;
    if (symbol <= format::kRunB) return entry | (symbol + 1) << kRunLengthShift | 1u << kDigitsShift;
    if (decoded.symbol == endOfBlock) return entry | kEndOfBlock;
    return entry | 1u << kListSymbolShift | (symbol - 1) << kPositionShift;
}

// Where the symbols stand, but for the list: the writer and the zero run
// being read.
struct SymbolOutput {
    BlockBytesWriter writer;
    int runDigits;  // digits of the current zero run so far

    // The symbols one entry of the run lookup settles (see huffman_decode.h),
    // its bits already dropped: the digits of a zero run (bijective base 2,
    // least significant digit first, so digit k adds 1 or 2 times 2^k copies
    // of the front byte), then the byte at a list position, or the end of the
    // block. Without a list position after the digits, the entry's position
    // is 0 and its copy count 0: the same steps then change nothing, and no
    // branch is needed: in text the two kinds alternate without a pattern a
    // predictor could learn. The selects are spelt as masks, since compilers
    // turn the conditional operator back into a branch. List: FrontList or
    // one of its twins.
    template <class List>
    NORIX_GROUP_INLINE SymbolStep Put(List& list, std::uint32_t entry, int& left) {
        using namespace run_lookup;
        left -= static_cast<int>(entry >> kSymbolsShift);
        const std::uint32_t runCopies = ((entry >> kRunLengthShift) & kRunLengthMask) << runDigits;
        runDigits += static_cast<int>((entry >> kDigitsShift) & kDigitsMask);
        if (runCopies <= BlockBytesWriter::kShortRun) {
            writer.PutShort(list.Front(), runCopies);
        } else if (!writer.PutLong(list.Front(), runCopies)) {
            return SymbolStep::Bad;
        }
        if (entry & kEndOfBlock) return writer.Within() ? SymbolStep::BlockEnd : SymbolStep::Bad;
        const std::uint32_t listSymbol = (entry >> kListSymbolShift) & 1;
        runDigits &= static_cast<int>(listSymbol - 1);
        writer.PutOnce(list.Take(static_cast<int>((entry >> kPositionShift) & kPositionMask)), listSymbol);
        return writer.Within() ? SymbolStep::Next : SymbolStep::Bad;
    }
};

// The symbols of a whole group whose bits are surely in `group`, with the
// move-to-front list at `list` (its padding before it): the list's front
// entries are held in registers while the group runs. Leaves in `left` the
// symbols not taken. The state is copied into locals, so that it stays in
// registers. List: FrontList or one of its twins.
template <class List>
NORIX_GROUP_INLINE SymbolStep WholeGroupWith(const HuffmanDecodeTable& table, int endOfBlock, GroupBits& group,
                                             SymbolOutput& output, std::uint8_t* listArea, int& left) {
    GroupBits bits = group;
    SymbolOutput out = output;
    List list(listArea);
    int symbolsLeft = left;
    SymbolStep step = SymbolStep::Next;
    while (step == SymbolStep::Next && symbolsLeft >= kRunLookupSymbols) {
        bits.Refill();
        std::uint32_t entry = table.runs[bits.Next(kRunLookupBits)];
        if (entry == 0) {
            const DecodedSymbol decoded = DecodeSymbol(table, bits.Next(kPeekBits));
            if (decoded.symbol < 0) {
                step = SymbolStep::Bad;
                break;
            }
            entry = SingleSymbolEntry(decoded, endOfBlock);
        }
        bits.Skip(static_cast<int>(entry & run_lookup::kBitsMask));
        step = out.Put(list, entry, symbolsLeft);
    }
    while (step == SymbolStep::Next && symbolsLeft != 0) {
        bits.Refill();
        const DecodedSymbol decoded = DecodeSymbol(table, bits.Next(kPeekBits));
        if (decoded.symbol < 0) {
            step = SymbolStep::Bad;
            break;
        }
        bits.Skip(decoded.length);
        step = out.Put(list, SingleSymbolEntry(decoded, endOfBlock), symbolsLeft);
    }
    list.Save();
    group = bits;
    output = out;
    left = symbolsLeft;
    return step;
}

// The two twins, one file each, each a function of its own so that the hot
// loop has the registers to itself.
SymbolStep WholeGroupPlain(const HuffmanDecodeTable& table, int endOfBlock, GroupBits& group, SymbolOutput& output,
                           std::uint8_t* list, int& left);
SymbolStep WholeGroupSsse3(const HuffmanDecodeTable& table, int endOfBlock, GroupBits& group, SymbolOutput& output,
                           std::uint8_t* list, int& left);

}  // namespace norix::codec::symbols
