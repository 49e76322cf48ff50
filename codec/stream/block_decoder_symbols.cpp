// Decoding of a block's symbols into the block's bytes. The bit buffer is
// topped up four bytes at a time while input lasts, and the whole bytes not
// needed are handed back on the way out, so the caller sees input consumed
// exactly as by a byte-at-a-time reader.
#include <cstddef>
#include <cstring>
#include <iterator>

#include "codec/stream/block_decoder.h"
#include "bytes/byte_order.h"
#include "codec/stream/codec_stream.h"

namespace norix::codec {

namespace {

// The stream's input window and bit buffer in locals for the hot loop.
class SymbolInput {
public:
    SymbolInput(BitBuffer& buffer, InputWindow input)
        : buffer_(buffer), input_(input), bits_(buffer.bits), count_(buffer.count),
          next_(input.next), entry_(input.next), end_(input.next + input.avail) {}

    // Writes back the window, first returning the whole bytes taken in this
    // call that the fields read so far did not need.
    ~SymbolInput() {
        std::uint32_t giveBack = waiting_ ? 0 : static_cast<std::uint32_t>(count_ / 8);
        const std::uint32_t takenHere = static_cast<std::uint32_t>(next_ - entry_);
        if (giveBack > takenHere) giveBack = takenHere;
        bits_ >>= 8 * giveBack;
        count_ -= static_cast<int>(8 * giveBack);
        next_ -= giveBack;
        const std::uint32_t consumed = static_cast<std::uint32_t>(next_ - entry_);
        input_.next = next_;
        input_.avail -= consumed;
        input_.total += consumed;
        buffer_.bits = bits_;
        buffer_.count = count_;
    }

    // Sets *peek to the next kPeekBits bits and returns how many of them are
    // real input (the rest are zeros past the end of the window).
    int Peek(std::uint32_t* peek) {
        if (count_ < 32 && end_ - next_ >= 4) {
            bits_ = (bits_ << 32) | LoadBigEndian32(next_);
            next_ += 4;
            count_ += 32;
        }
        if (count_ >= kPeekBits) {
            *peek = static_cast<std::uint32_t>(bits_ >> (count_ - kPeekBits)) & ((1u << kPeekBits) - 1);
            return count_;
        }
        // Fewer than four bytes left: look at them without taking them.
        std::uint64_t bits = bits_ & ((std::uint64_t{1} << count_) - 1);
        int count = count_;
        for (const unsigned char* p = next_; p < end_; ++p) {
            bits = (bits << 8) | *p;
            count += 8;
        }
        *peek = static_cast<std::uint32_t>(count >= kPeekBits ? bits >> (count - kPeekBits)
                                                              : bits << (kPeekBits - count)) &
                ((1u << kPeekBits) - 1);
        return count;
    }

    // True while the window holds the bits of a whole group of symbols and
    // the bytes the top-ups read ahead.
    bool HoldsGroup() const { return end_ - next_ >= kGroupBytes; }

    // Peek and Skip inside a group that HoldsGroup promised.
    // Tops up only when fewer bits are live than a code may need, and then
    // with as many whole bytes as the buffer takes (five to seven): the
    // branch is taken about once per 40 bits, and each time it is taken is
    // likely a misprediction.
    std::uint32_t PeekInGroup() {
        if (count_ < kPeekBits) {
            const int bytes = (63 - count_) >> 3;
            bits_ = (bits_ << (8 * bytes)) | (LoadBigEndian64(next_) >> (64 - 8 * bytes));
            next_ += bytes;
            count_ += 8 * bytes;
        }
        return static_cast<std::uint32_t>(bits_ >> (count_ - kPeekBits)) & ((1u << kPeekBits) - 1);
    }
    void SkipInGroup(int n) { count_ -= n; }

    // Drops `n` bits; the bytes they reach into are taken one at a time.
    void Skip(int n) {
        while (count_ < n) {
            bits_ = (bits_ << 8) | *next_++;
            count_ += 8;
        }
        count_ -= n;
    }

    // Takes every remaining byte, as a byte-at-a-time reader waiting for more
    // bits would have. Only called with fewer than four bytes left.
    void TakeRest() {
        waiting_ = true;
        while (next_ < end_) {
            bits_ = (bits_ << 8) | *next_++;
            count_ += 8;
        }
    }

private:
    // A group's codes and the eight bytes a top-up loads: a top-up comes with
    // fewer than 20 bits live, so before the group's last code it starts
    // within the first 125 bytes.
    static constexpr std::ptrdiff_t kGroupBytes = (format::kGroupSize * format::kMaxCodeLength + 7) / 8 + 8;

    BitBuffer& buffer_;
    InputWindow input_;
    std::uint64_t bits_;
    int count_;
    const unsigned char* next_;
    const unsigned char* const entry_;
    const unsigned char* const end_;
    bool waiting_ = false;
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

// Per list position below 16 (FrontList below): the bytes of each of its two
// words that stay, the bytes that move up by one, and whether the last entry
// of word 0 moves into word 1.
struct FrontMoveMasks {
    std::uint64_t keep0, move0, keep1, move1, carry;
    std::uint64_t inWord1;  // all ones when the position lies in word 1
};

constexpr std::uint64_t BytesBelow(int count) {
    return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

constexpr FrontMoveMasks FrontMoveMasksOf(int position) {
    if (position < 8) return {~BytesBelow(position + 1), BytesBelow(position), ~std::uint64_t{0}, 0, 0, 0};
    return {0, ~std::uint64_t{0}, ~BytesBelow(position - 7), BytesBelow(position - 8), 0xFF, ~std::uint64_t{0}};
}

constexpr FrontMoveMasks kFrontMoveMasks[16] = {
    FrontMoveMasksOf(0),  FrontMoveMasksOf(1),  FrontMoveMasksOf(2),  FrontMoveMasksOf(3),
    FrontMoveMasksOf(4),  FrontMoveMasksOf(5),  FrontMoveMasksOf(6),  FrontMoveMasksOf(7),
    FrontMoveMasksOf(8),  FrontMoveMasksOf(9),  FrontMoveMasksOf(10), FrontMoveMasksOf(11),
    FrontMoveMasksOf(12), FrontMoveMasksOf(13), FrontMoveMasksOf(14), FrontMoveMasksOf(15),
};

// The move-to-front list with its first 16 entries in two words, entry k in
// byte k % 8 (lowest first) of word k / 8, and the others in memory. Most
// positions fall among the first 16, and there a move is a few register
// operations whose masks depend only on the position, instead of stores that
// the next symbol's loads must wait for.
class FrontList {
public:
    static constexpr int kHeld = 16;
    static_assert(kHeld == std::size(kFrontMoveMasks));

    explicit FrontList(std::uint8_t* list)
        : list_(list), front0_(LoadLittleEndian64(list)), front1_(LoadLittleEndian64(list + 8)) {}

    // Writes the words back: the list in memory is whole again.
    void Save() const {
        StoreLittleEndian64(list_, front0_);
        StoreLittleEndian64(list_ + 8, front1_);
    }

    std::uint8_t Front() const { return static_cast<std::uint8_t>(front0_); }

    // Takes the entry at `position` and moves it to the front.
    std::uint8_t Take(int position) {
        if (position < kHeld) {
            const FrontMoveMasks& masks = kFrontMoveMasks[position];
            const std::uint64_t word = front0_ ^ ((front0_ ^ front1_) & masks.inWord1);
            const auto value = static_cast<std::uint8_t>(word >> (8 * (position & 7)));
            const std::uint64_t carried = (front0_ >> 56) & masks.carry;
            front1_ = (front1_ & masks.keep1) | ((front1_ & masks.move1) << 8) | carried;
            front0_ = (front0_ & masks.keep0) | ((front0_ & masks.move0) << 8) | value;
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
    std::uint8_t* const list_;
    std::uint64_t front0_;
    std::uint64_t front1_;
};

// Writes the block's bytes, one per position, and counts them. A zero run
// is written digit by digit as its symbols arrive (the front byte stays in
// front throughout a run), so a run symbol and a move-to-front symbol take
// the same steps: the byte at a list position (0 for a run digit) goes
// `copies` times into the block. Runs of up to 16 take one pair of stores.
class BlockBytesWriter {
public:
    BlockBytesWriter(std::uint8_t* bytes, std::uint32_t length, std::uint32_t maxLength, std::uint32_t* counts)
        : bytes_(bytes), length_(length), maxLength_(maxLength), counts_(counts) {}

    // False when the copies would not fit in the block.
    bool Put(std::uint8_t value, std::uint32_t copies) {
        if (!Fits(copies)) return false;
        PutFitting(value, copies);
        return true;
    }

    bool Fits(std::uint32_t copies) const { return copies <= maxLength_ - length_; }

    void PutFitting(std::uint8_t value, std::uint32_t copies) {
        const std::uint64_t pattern = 0x0101010101010101ull * value;
        std::uint8_t* out = bytes_ + length_;
        std::memcpy(out, &pattern, 8);
        std::memcpy(out + 8, &pattern, 8);
        if (copies > 16) {
            for (std::uint32_t done = 16; done < copies; done += 8) std::memcpy(out + done, &pattern, 8);
        }
        counts_[value] += copies;
        length_ += copies;
    }

    // PutFitting for 0 or 1 copies.
    void PutFittingOnce(std::uint8_t value, std::uint32_t copies) {
        bytes_[length_] = value;
        counts_[value] += copies;
        length_ += copies;
    }

    std::uint32_t Length() const { return length_; }

private:
    std::uint8_t* const bytes_;  // with room for kBlockBytesSlack bytes past maxLength_
    std::uint32_t length_;
    const std::uint32_t maxLength_;
    std::uint32_t* const counts_;
};

enum class SymbolStep { Next, BlockEnd, Bad };

// The symbols of a block in the hot loop's locals: the input, the list, the
// writer and the zero run being read.
class SymbolDecoder {
public:
    SymbolDecoder(SymbolInput& input, FrontList& list, BlockBytesWriter& writer, int runDigits, int endOfBlock)
        : input_(input), list_(list), writer_(writer), runDigits_(runDigits), endOfBlock_(endOfBlock) {}

    int RunDigits() const { return runDigits_; }

    // The symbols of a whole group whose bits are surely in the window: no
    // checks for the end of the input. Leaves in `left` the symbols not taken.
    SymbolStep WholeGroup(const HuffmanDecodeTable& table, int& left) {
        SymbolStep step = SymbolStep::Next;
        while (step == SymbolStep::Next && left >= kRunLookupSymbols) {
            const std::uint32_t peek = input_.PeekInGroup();
            const std::uint32_t entry = table.runs[peek >> (kPeekBits - kRunLookupBits)];
            if (entry & run_lookup::kSingle) {
                step = TakeInGroup(DecodeSymbol(table, peek), left);
                continue;
            }
            input_.SkipInGroup(static_cast<int>(entry & run_lookup::kBitsMask));
            left -= static_cast<int>((entry >> run_lookup::kSymbolsShift) & run_lookup::kSymbolsMask);
            step = PutRunLookup(entry);
        }
        while (step == SymbolStep::Next && left != 0) step = TakeInGroup(DecodeSymbol(table, input_.PeekInGroup()), left);
        return step;
    }

    // One symbol near the end of the input; NeedInput (as *waiting) when
    // its bits are not all there, which takes the rest of the input.
    SymbolStep Careful(const HuffmanDecodeTable& table, int& left, bool* waiting) {
        std::uint32_t peek;
        const int available = input_.Peek(&peek);
        const DecodedSymbol decoded = DecodeSymbol(table, peek);
        if (decoded.length > available) {
            input_.TakeRest();
            *waiting = true;
            return SymbolStep::Next;
        }
        if (decoded.symbol < 0) return SymbolStep::Bad;
        input_.Skip(decoded.length);
        --left;
        if (decoded.symbol == endOfBlock_) return SymbolStep::BlockEnd;
        return Put(decoded.symbol) ? SymbolStep::Next : SymbolStep::Bad;
    }

private:
    // Any symbol but the end of the block: a digit of a zero run (bijective
    // base 2, least significant digit first, so digit k adds 1 or 2 times
    // 2^k copies of the front byte) or a list position + 1. The choice
    // between the two is made with selects, not a branch: in text the two
    // kinds alternate without a pattern a predictor could learn. The selects
    // are spelt as masks, since compilers turn the conditional operator back
    // into a branch.
    bool Put(int symbol) {
        static_assert(format::kRunA == 0 && format::kRunB == 1);
        const std::uint32_t runDigit = 0u - static_cast<std::uint32_t>(symbol <= format::kRunB);
        const std::uint32_t copies = ((static_cast<std::uint32_t>(symbol + 1) << runDigits_) & runDigit) | (1 & ~runDigit);
        runDigits_ = (runDigits_ + 1) & static_cast<int>(runDigit);
        const int position = static_cast<int>(static_cast<std::uint32_t>(symbol - 1) & ~runDigit);
        return writer_.Put(list_.Take(position), copies);
    }

    // The digits and the symbol after them that one entry of the run lookup
    // settles (see huffman_decode.h). Without a symbol after the digits, the
    // entry's list position is 0 and its copy count 0: the same steps then
    // change nothing, and no branch is needed.
    SymbolStep PutRunLookup(std::uint32_t entry) {
        using namespace run_lookup;
        const std::uint32_t runCopies = ((entry >> kRunLengthShift) & kRunLengthMask) << runDigits_;
        runDigits_ += static_cast<int>((entry >> kDigitsShift) & kDigitsMask);
        const std::uint32_t listSymbol = (entry >> kListSymbolShift) & 1;
        // One check for both: either overflow fails the block alike.
        if (!writer_.Fits(runCopies + listSymbol)) return SymbolStep::Bad;
        writer_.PutFitting(list_.Front(), runCopies);
        if (entry & kEndOfBlock) return SymbolStep::BlockEnd;
        runDigits_ &= static_cast<int>(listSymbol - 1);
        writer_.PutFittingOnce(list_.Take(static_cast<int>((entry >> kPositionShift) & kPositionMask)), listSymbol);
        return SymbolStep::Next;
    }

    // One symbol decoded in the window of a whole group; a bad code leaves
    // its bits in the buffer.
    SymbolStep TakeInGroup(const DecodedSymbol& decoded, int& left) {
        if (decoded.symbol < 0) return SymbolStep::Bad;
        input_.SkipInGroup(decoded.length);
        --left;
        if (decoded.symbol == endOfBlock_) return SymbolStep::BlockEnd;
        return Put(decoded.symbol) ? SymbolStep::Next : SymbolStep::Bad;
    }

    SymbolInput& input_;
    FrontList& list_;
    BlockBytesWriter& writer_;
    int runDigits_;
    const int endOfBlock_;
};

}  // namespace

BlockParse BlockDecoder::DecodeSymbols(BitBuffer& buffer, InputWindow window) {
    if (byteArea_ == nullptr) {
        failure_ = CodecParamError;
        return BlockParse::Failed;
    }
    SymbolInput input(buffer, window);
    SymbolProgress progress = symbols_;
    FrontList list(MoveToFrontList());
    BlockBytesWriter writer(byteArea_, progress.length, maxBlockLength_, byteCounts_);
    SymbolDecoder decoder(input, list, writer, progress.runDigits, alphabetSize_ - 1);

    SymbolStep step = SymbolStep::Next;
    bool waiting = false;
    while (step == SymbolStep::Next && !waiting) {
        if (progress.groupLeft == 0) {
            if (progress.selectorsUsed >= selectorCount_) {
                step = SymbolStep::Bad;
                break;
            }
            progress.table = selectors_[progress.selectorsUsed++];
            progress.groupLeft = format::kGroupSize;
        }
        const HuffmanDecodeTable& table = tables_[progress.table];
        if (progress.groupLeft == format::kGroupSize && input.HoldsGroup()) {
            step = decoder.WholeGroup(table, progress.groupLeft);
        } else {
            step = decoder.Careful(table, progress.groupLeft, &waiting);
        }
    }
    BlockParse outcome = waiting ? BlockParse::NeedInput : BlockParse::Failed;
    if (step == SymbolStep::BlockEnd) outcome = BlockParse::Ready;
    if (step == SymbolStep::Bad) failure_ = CodecDataError;
    list.Save();
    progress.length = writer.Length();
    progress.runDigits = decoder.RunDigits();
    symbols_ = progress;
    return outcome;
}

}  // namespace norix::codec
