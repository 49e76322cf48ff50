// Decoding of a block's symbols into the block's bytes. While the input holds
// a whole group of symbols, the bit buffer is topped up a word at a time with
// no checks; near the end of the input, four bytes at a time while they last,
// then byte by byte. The whole bytes not needed are handed back on the way
// out, so the caller sees input consumed exactly as by a byte-at-a-time
// reader.
#include <cstddef>

#include "codec/stream/block_decoder.h"
#include "bytes/byte_order.h"
#include "codec/stream/block_decoder_group.h"
#include "codec/stream/codec_stream.h"
#include "codec/stream/simd_dispatch.h"

namespace norix::codec {

namespace {

using symbols::GroupBits;
using symbols::SymbolOutput;
using symbols::SymbolStep;

// The stream's input window and bit buffer in locals for the hot loop, with
// the buffer's bits left-aligned as in GroupBits.
class SymbolInput {
public:
    SymbolInput(BitBuffer& buffer, InputWindow input)
        : buffer_(buffer), input_(input),
          group_{buffer.count == 0 ? 0 : buffer.bits << (64 - buffer.count), buffer.count, input.next},
          entry_(input.next), end_(input.next + input.avail) {}

    // Writes back the window, first returning the whole bytes taken in this
    // call that the fields read so far did not need.
    ~SymbolInput() {
        std::uint32_t giveBack = waiting_ ? 0 : static_cast<std::uint32_t>(group_.count / 8);
        const std::uint32_t takenHere = static_cast<std::uint32_t>(group_.next - entry_);
        if (giveBack > takenHere) giveBack = takenHere;
        group_.count -= static_cast<int>(8 * giveBack);
        group_.next -= giveBack;
        const std::uint32_t consumed = static_cast<std::uint32_t>(group_.next - entry_);
        input_.next = group_.next;
        input_.avail -= consumed;
        input_.total += consumed;
        buffer_.bits = group_.count == 0 ? 0 : group_.bits >> (64 - group_.count);
        buffer_.count = group_.count;
    }

    // Sets *peek to the next kPeekBits bits and returns how many of them are
    // real input (the rest are zeros past the end of the window).
    int Peek(std::uint32_t* peek) {
        if (group_.count < 32 && end_ - group_.next >= 4) {
            group_.bits |= std::uint64_t{LoadBigEndian32(group_.next)} << (32 - group_.count);
            group_.next += 4;
            group_.count += 32;
        }
        if (group_.count >= kPeekBits) {
            *peek = group_.Next(kPeekBits);
            return group_.count;
        }
        // Fewer than four bytes left: look at them without taking them.
        GroupBits look = group_;
        look.bits = look.count == 0 ? 0 : look.bits & (~std::uint64_t{0} << (64 - look.count));
        while (look.next < end_) TakeByte(look);
        *peek = look.Next(kPeekBits);
        return look.count;
    }

    // The group's bits, while the window holds a whole group of symbols and
    // the bytes the top-ups read ahead; Adopt takes them back.
    bool HoldsGroup() const { return end_ - group_.next >= kGroupBytes; }
    GroupBits Group() const { return group_; }
    void Adopt(const GroupBits& group) { group_ = group; }

    // Drops `n` (at most kPeekBits) bits; the bytes they reach into are taken
    // one at a time.
    void Skip(int n) {
        while (group_.count < n) TakeByte(group_);
        group_.Skip(n);
    }

    // Takes every remaining byte, as a byte-at-a-time reader waiting for more
    // bits would have. Only called with fewer than kPeekBits bits in the
    // buffer and the window.
    void TakeRest() {
        waiting_ = true;
        while (group_.next < end_) TakeByte(group_);
    }

private:
    // A group's codes, with the top-up before its last code starting at most
    // 63 bits before them, and the eight bytes a top-up loads.
    static constexpr std::ptrdiff_t kGroupBytes = (format::kGroupSize * format::kMaxCodeLength + 63 + 7) / 8 + 8;

    // Only with at most 56 live bits.
    static void TakeByte(GroupBits& group) {
        group.bits |= std::uint64_t{*group.next++} << (56 - group.count);
        group.count += 8;
    }

    BitBuffer& buffer_;
    InputWindow input_;
    GroupBits group_;
    const unsigned char* const entry_;
    const unsigned char* const end_;
    bool waiting_ = false;
};

// One symbol near the end of the input; NeedInput (as *waiting) when its
// bits are not all there, which takes the rest of the input.
SymbolStep CarefulSymbol(const HuffmanDecodeTable& table, int endOfBlock, SymbolInput& input, SymbolOutput& output,
                         std::uint8_t* listArea, int& left, bool* waiting) {
    std::uint32_t peek;
    const int available = input.Peek(&peek);
    const DecodedSymbol decoded = DecodeSymbol(table, peek);
    if (decoded.length > available) {
        input.TakeRest();
        *waiting = true;
        return SymbolStep::Next;
    }
    if (decoded.symbol < 0) return SymbolStep::Bad;
    input.Skip(decoded.length);
    symbols::FrontList list(listArea);
    const SymbolStep step = output.Put(list, symbols::SingleSymbolEntry(decoded, endOfBlock), left);
    list.Save();
    return step;
}

}  // namespace

BlockParse BlockDecoder::DecodeSymbols(BitBuffer& buffer, InputWindow window) {
    if (byteArea_ == nullptr) {
        failure_ = CodecParamError;
        return BlockParse::Failed;
    }
    SymbolInput input(buffer, window);
    SymbolProgress progress = symbols_;
    SymbolOutput output{symbols::BlockBytesWriter(byteArea_, progress.length, maxBlockLength_), progress.runDigits};
    const int endOfBlock = alphabetSize_ - 1;
    const auto wholeGroup = UseSsse3() ? symbols::WholeGroupSsse3 : symbols::WholeGroupPlain;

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
            GroupBits group = input.Group();
            step = wholeGroup(table, endOfBlock, group, output, MoveToFrontList(), progress.groupLeft);
            input.Adopt(group);
        } else {
            step = CarefulSymbol(table, endOfBlock, input, output, MoveToFrontList(), progress.groupLeft, &waiting);
        }
    }
    BlockParse outcome = waiting ? BlockParse::NeedInput : BlockParse::Failed;
    if (step == SymbolStep::BlockEnd) outcome = BlockParse::Ready;
    if (step == SymbolStep::Bad) failure_ = CodecDataError;
    progress.length = output.writer.Length();
    progress.runDigits = output.runDigits;
    symbols_ = progress;
    return outcome;
}

}  // namespace norix::codec
