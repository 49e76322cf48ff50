// Decoding of a block's symbols into the position array. The bit buffer is
// topped up four bytes at a time while input lasts, and the whole bytes not
// needed are handed back on the way out, so the caller sees input consumed
// exactly as by a byte-at-a-time reader.
#include <cstddef>
#include <cstring>

#include "codec/stream/decoder.h"

namespace norix::codec {

namespace {

inline std::uint32_t LoadBigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The stream's input window and bit buffer in locals for the hot loop.
class SymbolInput {
public:
    SymbolInput(BitBuffer& buffer, CodecStream& stream)
        : buffer_(buffer), stream_(stream), bits_(buffer.bits), count_(buffer.count),
          next_(stream.nextIn), entry_(stream.nextIn), end_(stream.nextIn + stream.availIn) {}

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
        stream_.nextIn = next_;
        stream_.availIn -= consumed;
        stream_.totalIn += consumed;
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
    std::uint32_t PeekInGroup() {
        if (count_ < 32) {
            bits_ = (bits_ << 32) | LoadBigEndian32(next_);
            next_ += 4;
            count_ += 32;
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
    static constexpr std::ptrdiff_t kGroupBytes = (format::kGroupSize * format::kMaxCodeLength + 7) / 8 + 8;

    BitBuffer& buffer_;
    CodecStream& stream_;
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
// and the positions below 32, most of them, take two steps without a loop
// whose length the processor would have to guess.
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

}  // namespace

ParseOutcome DecodeBlockSymbols(DecoderState& state, CodecStream& stream) {
    SymbolInput input(state.bitBuffer, stream);
    SymbolProgress progress = state.symbols;
    std::uint32_t* const positions = state.positions;
    const std::uint32_t capacity = state.blockCapacity;
    const int endOfBlock = state.alphabetSize - 1;
    std::uint8_t* const mtf = state.MoveToFrontList();
    std::uint32_t* const counts = state.byteCounts;
    const HuffmanDecodeTable* table = &state.tables[progress.table];

    enum class Step { Next, BlockEnd, Bad };
    // One decoded symbol into the positions: a digit of a zero run, or the
    // run so far followed by one move-to-front value or the end of the block.
    const auto take = [&](int symbol) {
        if (symbol <= format::kRunB) {
            // Bijective base 2, least significant digit first.
            const std::uint32_t add = progress.runWeight << symbol;
            if (add > capacity - progress.length - progress.runLength) return Step::Bad;
            progress.runLength += add;
            progress.runWeight <<= 1;
            return Step::Next;
        }
        if (progress.runLength != 0) {
            const std::uint8_t front = mtf[0];
            std::uint32_t* fill = positions + progress.length;
            for (std::uint32_t i = 0; i < progress.runLength; ++i) fill[i] = front;
            counts[front] += progress.runLength;
            progress.length += progress.runLength;
            progress.runLength = 0;
            progress.runWeight = 1;
        }
        if (symbol == endOfBlock) return Step::BlockEnd;
        if (progress.length >= capacity) return Step::Bad;
        const int position = symbol - 1;
        const std::uint8_t value = mtf[position];
        ShiftListBack(mtf, position);
        mtf[0] = value;
        positions[progress.length++] = value;
        ++counts[value];
        return Step::Next;
    };

    Step step = Step::Next;
    ParseOutcome outcome = ParseOutcome::Failed;
    while (step == Step::Next) {
        if (progress.groupLeft == 0) {
            if (progress.selectorsUsed >= state.selectorCount) {
                step = Step::Bad;
                break;
            }
            progress.table = state.selectors[progress.selectorsUsed++];
            progress.groupLeft = format::kGroupSize;
            table = &state.tables[progress.table];
        }

        // A whole group with its bits surely in the window: no checks for
        // the end of the input.
        if (progress.groupLeft == format::kGroupSize && input.HoldsGroup()) {
            do {
                const DecodedSymbol decoded = DecodeSymbol(*table, input.PeekInGroup());
                if (decoded.symbol < 0) {
                    step = Step::Bad;
                    break;
                }
                input.SkipInGroup(decoded.length);
                --progress.groupLeft;
                step = take(decoded.symbol);
            } while (step == Step::Next && progress.groupLeft != 0);
            continue;
        }

        std::uint32_t peek;
        const int available = input.Peek(&peek);
        const DecodedSymbol decoded = DecodeSymbol(*table, peek);
        if (decoded.length > available) {
            input.TakeRest();
            outcome = ParseOutcome::NeedInput;
            break;
        }
        if (decoded.symbol < 0) {
            step = Step::Bad;
            break;
        }
        input.Skip(decoded.length);
        --progress.groupLeft;
        step = take(decoded.symbol);
    }
    if (step == Step::BlockEnd) outcome = ParseOutcome::BlockReady;
    if (step == Step::Bad) state.failure = CodecDataError;
    state.symbols = progress;
    return outcome;
}

}  // namespace norix::codec
