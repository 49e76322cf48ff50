// The block decoder's memory, its steps, and the parser of the block's header
// fields: one field per phase, so a call that runs out of input leaves the
// phase at the field it could not finish.
#include <algorithm>
#include <iterator>

#include "codec/stream/block_decoder.h"
#include "codec/stream/codec_stream.h"
#include "codec/stream/crc.h"
#include "codec/stream/huffman_decode.h"

namespace norix::codec {

// Takes a block from its header bits to its output bytes. Allocate gets the memory, Start opens a
// block, Parse works through the phases in order, and Emit hands out the bytes once Parse has
// returned Ready. What the header parsers leave in members (used bytes, selectors, code lengths)
// is turned by StartSymbols into the tables and the list for the Symbols phase. A phase moves on
// only once its field is read and checked, and the indexes within a phase are members too, so a
// later Parse call goes on in the middle of a list.
int BlockDecoder::Allocate(const CodecAllocator& allocator, const BlockMemoryPlan& plan) {
    maxBlockLength_ = format::kBlockSizeUnit * static_cast<std::uint32_t>(plan.blockSize);
    layout_ = plan.narrowLinks && maxBlockLength_ <= kNarrowLinkMaxLength ? LinkLayout::Narrow : LinkLayout::Wide;
    lentByteArea_ = plan.lentByteArea;
    const std::uint32_t linkWords = BlockLinkWords(maxBlockLength_, layout_);
    const std::size_t areaWords = lentByteArea_ ? 0 : BlockByteAreaSize(maxBlockLength_) / sizeof(std::uint32_t);
    positions_ = static_cast<std::uint32_t*>(
        allocator.Allocate(static_cast<int>(linkWords + areaWords), sizeof(std::uint32_t)));
    if (positions_ == nullptr) return CodecMemError;
    if (!lentByteArea_) byteArea_ = AlignByteArea(positions_ + linkWords);
    return CodecOk;
}

// Unless it was lent, the byte area lies in the same allocation as the links, so one Free covers
// both. A lent area is only forgotten here; it stays with its owner.
void BlockDecoder::Release(const CodecAllocator& allocator) {
    allocator.Free(positions_);
    positions_ = nullptr;
    byteArea_ = nullptr;
}

void BlockDecoder::LendByteArea(void* area) {
    byteArea_ = area == nullptr ? nullptr : AlignByteArea(area);
}

// The header's counters and maps need no reset here, since the phase that fills them sets them up
// on entry. After a finished block, Parse fails with a sequence error until this runs.
void BlockDecoder::Start() {
    phase_ = Phase::BlockCrc;
    failure_ = CodecOk;
}

BlockParse BlockDecoder::Parse(BitBuffer& buffer, InputWindow input) {
    BitReader reader(buffer, input);
    Field field = Field::Done;
    while (field == Field::Done) {
        switch (phase_) {
        case Phase::BlockCrc:
        case Phase::RandomisedFlag:
        case Phase::OriginPointer:
            field = ParseStart(reader);
            break;
        case Phase::RangeMap:
        case Phase::ByteMaps:
            field = ParseByteMaps(reader);
            break;
        case Phase::TableCount:
        case Phase::SelectorCount:
        case Phase::Selectors:
            field = ParseSelectors(reader);
            break;
        case Phase::CodeLengthStart:
        case Phase::CodeLengths:
            field = ParseCodeLengths(reader);
            break;
        case Phase::Symbols: {
            const BlockParse symbols = DecodeSymbols(buffer, input);
            // NeedInput leaves the phase at Symbols, so the next call comes straight back here;
            // the linking below runs only once the whole block is decoded.
            if (symbols != BlockParse::Ready) return symbols;
            const int linked = LinkPositions();
            if (linked != CodecOk) {
                Fail(linked);
                return BlockParse::Failed;
            }
            phase_ = Phase::Linked;
            return BlockParse::Ready;
        }
        case Phase::Linked:
            field = Fail(CodecSequenceError);
            break;
        }
    }
    // Ready has its own return in the Symbols case, so the loop ends only on NeedInput or a
    // failure.
    return field == Field::NeedInput ? BlockParse::NeedInput : BlockParse::Failed;
}

EmitOutcome BlockDecoder::Emit(unsigned char*& out, unsigned char* end) {
    // Emit may be called many times for one block as output room appears; the walk is done on the
    // first call only.
    if (!output_.walked) {
        Walk();
        output_.walked = true;
    }
    // ExpandWalkedBytes moves `out`, so its old value is kept to tell how many bytes this call
    // added.
    unsigned char* const from = out;
    const EmitOutcome outcome = ExpandWalkedBytes(WalkedBytes(), symbols_.length, randomised_, output_, out, end);
    if (outcome == EmitOutcome::Failed) failure_ = CodecDataError;
    // Every byte this call emitted belongs to the block, in order: the CRC
    // takes them in one sweep, several bytes per step.
    output_.blockCrc = CrcUpdateBytes(output_.blockCrc, from, static_cast<std::uint32_t>(out - from));
    return outcome;
}

BlockDecoder::Field BlockDecoder::Fail(int code) {
    failure_ = code;
    return Field::Failed;
}

// The stored block CRC, the randomised flag and the origin pointer.
BlockDecoder::Field BlockDecoder::ParseStart(BitReader& reader) {
    std::uint32_t value = 0;
    // The cases fall through, so one call can read all three fields, while a resumed call enters
    // at the field still missing. The default case is the origin pointer.
    switch (phase_) {
    case Phase::BlockCrc:
        if (!reader.Read(32, &storedCrc_)) return Field::NeedInput;
        phase_ = Phase::RandomisedFlag;
        [[fallthrough]];
    case Phase::RandomisedFlag:
        if (!reader.Read(1, &value)) return Field::NeedInput;
        randomised_ = value != 0;
        phase_ = Phase::OriginPointer;
        [[fallthrough]];
    default:
        if (!reader.Read(format::kOriginPointerBits, &originPointer_)) return Field::NeedInput;
        phase_ = Phase::RangeMap;
        return Field::Done;
    }
}

BlockDecoder::Field BlockDecoder::ParseByteMaps(BitReader& reader) {
    std::uint32_t value = 0;
    if (phase_ == Phase::RangeMap) {
        if (!reader.Read(16, &value)) return Field::NeedInput;
        rangeMap_ = static_cast<std::uint16_t>(value);
        // The maps below only ever set entries to true, so those of the block before must go
        // first.
        std::fill(std::begin(byteUsed_), std::end(byteUsed_), false);
        fieldIndex_ = 0;
        phase_ = Phase::ByteMaps;
    }
    for (; fieldIndex_ < 16; ++fieldIndex_) {
        const int range = fieldIndex_;
        // The highest bit stands for the lowest range or value. Byte 65 is bit 1 of range 4:
        // 0x0800 in the range map and 0x4000 in that range's own map. A range whose bit is clear
        // has no map in the input.
        if ((rangeMap_ & (0x8000u >> range)) == 0) continue;
        if (!reader.Read(16, &value)) return Field::NeedInput;
        for (int bit = 0; bit < 16; ++bit)
            if (value & (0x8000u >> bit)) byteUsed_[range * 16 + bit] = true;
    }
    CollectUsedBytes();
    if (usedBytes_ == 0) return Fail(CodecDataError);
    phase_ = Phase::TableCount;
    return Field::Done;
}

BlockDecoder::Field BlockDecoder::ParseSelectors(BitReader& reader) {
    std::uint32_t value = 0;
    if (phase_ == Phase::TableCount) {
        if (!reader.Read(format::kTableCountBits, &value)) return Field::NeedInput;
        // The upper bound also keeps the table indexes within arrays sized by kMaxTables, such as
        // the list in UndoSelectorMoveToFront.
        if (value < format::kMinTables || value > format::kMaxTables) return Fail(CodecDataError);
        tableCount_ = static_cast<int>(value);
        phase_ = Phase::SelectorCount;
    }
    if (phase_ == Phase::SelectorCount) {
        if (!reader.Read(format::kSelectorCountBits, &value)) return Field::NeedInput;
        if (value < 1 || value > format::kMaxSelectors) return Fail(CodecDataError);
        selectorCount_ = static_cast<int>(value);
        fieldIndex_ = 0;
        selectorOnes_ = 0;
        phase_ = Phase::Selectors;
    }
    // Each selector is a list position written as that many ones and a closing zero. The ones
    // counted so far live in a member, so a code cut off by the end of the input is not counted
    // afresh.
    while (fieldIndex_ < selectorCount_) {
        if (!reader.Read(1, &value)) return Field::NeedInput;
        if (value == 0) {
            selectors_[fieldIndex_++] = static_cast<std::uint8_t>(selectorOnes_);
            selectorOnes_ = 0;
        } else if (++selectorOnes_ >= tableCount_) {
            // With 3 tables, 110 gives position 2, the last one, and a third one bit fails here.
            // UndoSelectorMoveToFront relies on this limit to stay inside its list.
            return Fail(CodecDataError);
        }
    }
    UndoSelectorMoveToFront();
    tableIndex_ = 0;
    phase_ = Phase::CodeLengthStart;
    return Field::Done;
}

BlockDecoder::Field BlockDecoder::ParseCodeLengths(BitReader& reader) {
    std::uint32_t value = 0;
    if (phase_ == Phase::CodeLengthStart) {
        if (!reader.Read(format::kStartLengthBits, &value)) return Field::NeedInput;
        currentLength_ = static_cast<int>(value);
        symbolIndex_ = 0;
        lengthStepPending_ = false;
        phase_ = Phase::CodeLengths;
    }
    while (symbolIndex_ < alphabetSize_) {
        if (!lengthStepPending_) {
            // Checked before each symbol and after each step, so a length may not leave the range
            // even for a moment on its way to a valid one.
            if (currentLength_ < 1 || currentLength_ > format::kMaxCodeLength) return Fail(CodecDataError);
            if (!reader.Read(1, &value)) return Field::NeedInput;
            if (value == 0) {
                codeLengths_[tableIndex_][symbolIndex_++] = static_cast<std::uint8_t>(currentLength_);
                continue;
            }
            // A step takes two bits, and the input may end between them; the flag makes the next
            // call read the direction bit and not a new first bit. From length 5, the bits 10 0
            // store 6, and 11 11 0 store 3.
            lengthStepPending_ = true;
        }
        if (!reader.Read(1, &value)) return Field::NeedInput;
        currentLength_ += value == 0 ? 1 : -1;
        lengthStepPending_ = false;
    }
    if (++tableIndex_ < tableCount_) {
        phase_ = Phase::CodeLengthStart;
    } else {
        StartSymbols();
    }
    return Field::Done;
}

// The symbol-to-byte table and the move-to-front list start as the occurring
// byte values in increasing order.
void BlockDecoder::CollectUsedBytes() {
    usedBytes_ = 0;
    for (int value = 0; value < 256; ++value)
        if (byteUsed_[value]) symbolToByte_[usedBytes_++] = static_cast<std::uint8_t>(value);
    // Two run symbols, one symbol for each list position but the front, and the end of the block:
    // 3 used bytes give 2 + 2 + 1 = 5.
    alphabetSize_ = usedBytes_ + 2;
}

// In place: each entry holds its move-to-front position until it is replaced
// by the table it names.
void BlockDecoder::UndoSelectorMoveToFront() {
    std::uint8_t list[format::kMaxTables];
    // With 3 tables, the positions 2, 1 become the tables 2, 0: the first move turns the list 0 1
    // 2 into 2 0 1, where position 1 holds 0.
    for (int i = 0; i < tableCount_; ++i) list[i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < selectorCount_; ++i) {
        // Carried forward entry by entry: a plain shift loop would become a
        // memmove call per selector.
        const int position = selectors_[i];
        std::uint8_t carried = list[0];
        for (int k = 1; k <= position; ++k) {
            const std::uint8_t here = list[k];
            list[k] = carried;
            carried = here;
        }
        list[0] = carried;
        selectors_[i] = carried;
    }
}

void BlockDecoder::StartSymbols() {
    // Only the first alphabetSize_ lengths of each table belong to this block; those beyond may be
    // left from an earlier one.
    for (int t = 0; t < tableCount_; ++t) BuildHuffmanDecodeTable(tables_[t], codeLengths_[t], alphabetSize_);
    std::copy(symbolToByte_, symbolToByte_ + usedBytes_, MoveToFrontList());
    symbols_ = SymbolProgress{};
    phase_ = Phase::Symbols;
}

}  // namespace norix::codec
