// The parser of the stream and block headers: one field per phase, so a call
// that runs out of input leaves the phase at the field it could not finish.
#include <algorithm>
#include <iterator>

#include "codec/stream/decoder.h"
#include "codec/stream/huffman_decode.h"
#include "codec/stream/stream_framing.h"

namespace norix::codec {

namespace {

ParseOutcome Fail(DecoderState& state, int code) {
    state.failure = code;
    return ParseOutcome::Failed;
}

// The symbol-to-byte table and the move-to-front list start as the occurring
// byte values in increasing order.
void CollectUsedBytes(DecoderState& state) {
    state.usedBytes = 0;
    for (int value = 0; value < 256; ++value)
        if (state.byteUsed[value]) state.symbolToByte[state.usedBytes++] = static_cast<std::uint8_t>(value);
    state.alphabetSize = state.usedBytes + 2;
}

// In place: each entry holds its move-to-front position until it is replaced
// by the table it names.
void UndoSelectorMoveToFront(DecoderState& state) {
    std::uint8_t list[format::kMaxTables];
    for (int i = 0; i < state.tableCount; ++i) list[i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < state.selectorCount; ++i) {
        // Carried forward entry by entry: a plain shift loop would become a
        // memmove call per selector.
        const int position = state.selectors[i];
        std::uint8_t carried = list[0];
        for (int k = 1; k <= position; ++k) {
            const std::uint8_t here = list[k];
            list[k] = carried;
            carried = here;
        }
        list[0] = carried;
        state.selectors[i] = carried;
    }
}

void StartSymbols(DecoderState& state) {
    for (int t = 0; t < state.tableCount; ++t)
        BuildHuffmanDecodeTable(state.tables[t], state.codeLengths[t], state.alphabetSize);
    std::fill(std::begin(state.byteCounts), std::end(state.byteCounts), 0u);
    std::copy(state.symbolToByte, state.symbolToByte + state.usedBytes, state.MoveToFrontList());
    state.symbols = SymbolProgress{};
    state.phase = DecoderPhase::Symbols;
}

}  // namespace

int AllocateBlockMemory(DecoderState& state, CodecStream& stream, int blockSize) {
    state.blockSize = blockSize;
    state.maxBlockLength = MaxBlockLength(blockSize);
    state.layout = state.wantsNarrowLinks && state.maxBlockLength <= kNarrowLinkMaxLength ? LinkLayout::Narrow
                                                                                         : LinkLayout::Wide;
    const std::uint32_t linkWords = BlockLinkWords(state.maxBlockLength, state.layout);
    const std::size_t areaWords =
        state.borrowsByteArea ? 0 : BlockByteAreaSize(state.maxBlockLength) / sizeof(std::uint32_t);
    state.positions = static_cast<std::uint32_t*>(
        StreamAllocate(&stream, static_cast<int>(linkWords + areaWords), sizeof(std::uint32_t)));
    if (state.positions == nullptr) return CodecMemError;
    if (!state.borrowsByteArea) state.byteArea = AlignByteArea(state.positions + linkWords);
    return CodecOk;
}

ParseOutcome ParseStream(DecoderState& state, CodecStream& stream) {
    BitReader reader(state.bitBuffer, stream);
    std::uint32_t value = 0;
    for (;;) {
        switch (state.phase) {
        case DecoderPhase::StreamSignature:
            while (state.fieldIndex < 3) {
                if (!reader.Read(8, &value)) return ParseOutcome::NeedInput;
                if (value != format::kStreamSignature[state.fieldIndex]) return Fail(state, CodecMagicError);
                ++state.fieldIndex;
            }
            state.phase = DecoderPhase::BlockSizeDigit;
            break;

        case DecoderPhase::BlockSizeDigit: {
            if (!reader.Read(8, &value)) return ParseOutcome::NeedInput;
            const int blockSize = BlockSizeOfDigit(value);
            if (blockSize == 0) return Fail(state, CodecMagicError);
            const int allocated = AllocateBlockMemory(state, stream, blockSize);
            if (allocated != CodecOk) return Fail(state, allocated);
            state.fieldIndex = 0;
            state.phase = DecoderPhase::BlockSignature;
            break;
        }

        case DecoderPhase::BlockSignature:
            if (state.fieldIndex == 0) {
                if (!reader.Read(8, &value)) return ParseOutcome::NeedInput;
                if (value == format::kEndOfStreamMarker[0]) {
                    state.fieldIndex = 1;
                    state.phase = DecoderPhase::EndOfStreamMarker;
                    break;
                }
                if (value != format::kBlockSignature[0]) return Fail(state, CodecDataError);
                state.fieldIndex = 1;
            }
            while (state.fieldIndex < 6) {
                if (!reader.Read(8, &value)) return ParseOutcome::NeedInput;
                if (value != format::kBlockSignature[state.fieldIndex]) return Fail(state, CodecDataError);
                ++state.fieldIndex;
            }
            ++state.blockNumber;
            state.phase = DecoderPhase::BlockCrc;
            break;

        case DecoderPhase::EndOfStreamMarker:
            while (state.fieldIndex < 6) {
                if (!reader.Read(8, &value)) return ParseOutcome::NeedInput;
                if (value != format::kEndOfStreamMarker[state.fieldIndex]) return Fail(state, CodecDataError);
                ++state.fieldIndex;
            }
            state.phase = DecoderPhase::CombinedCrc;
            break;

        case DecoderPhase::CombinedCrc:
            if (!reader.Read(32, &state.storedCombinedCrc)) return ParseOutcome::NeedInput;
            return ParseOutcome::StreamEnd;

        case DecoderPhase::BlockCrc:
            if (!reader.Read(32, &state.storedBlockCrc)) return ParseOutcome::NeedInput;
            state.phase = DecoderPhase::RandomisedFlag;
            break;

        case DecoderPhase::RandomisedFlag:
            if (!reader.Read(1, &value)) return ParseOutcome::NeedInput;
            state.randomised = value != 0;
            state.phase = DecoderPhase::OriginPointer;
            break;

        case DecoderPhase::OriginPointer:
            if (!reader.Read(format::kOriginPointerBits, &state.originPointer)) return ParseOutcome::NeedInput;
            state.phase = DecoderPhase::RangeMap;
            break;

        case DecoderPhase::RangeMap:
            if (!reader.Read(16, &value)) return ParseOutcome::NeedInput;
            state.rangeMap = static_cast<std::uint16_t>(value);
            std::fill(std::begin(state.byteUsed), std::end(state.byteUsed), false);
            state.fieldIndex = 0;
            state.phase = DecoderPhase::ByteMaps;
            break;

        case DecoderPhase::ByteMaps:
            for (; state.fieldIndex < 16; ++state.fieldIndex) {
                const int range = state.fieldIndex;
                if ((state.rangeMap & (0x8000u >> range)) == 0) continue;
                if (!reader.Read(16, &value)) return ParseOutcome::NeedInput;
                for (int bit = 0; bit < 16; ++bit)
                    if (value & (0x8000u >> bit)) state.byteUsed[range * 16 + bit] = true;
            }
            CollectUsedBytes(state);
            if (state.usedBytes == 0) return Fail(state, CodecDataError);
            state.phase = DecoderPhase::TableCount;
            break;

        case DecoderPhase::TableCount:
            if (!reader.Read(format::kTableCountBits, &value)) return ParseOutcome::NeedInput;
            if (value < format::kMinTables || value > format::kMaxTables) return Fail(state, CodecDataError);
            state.tableCount = static_cast<int>(value);
            state.phase = DecoderPhase::SelectorCount;
            break;

        case DecoderPhase::SelectorCount:
            if (!reader.Read(format::kSelectorCountBits, &value)) return ParseOutcome::NeedInput;
            if (value < 1 || value > format::kMaxSelectors) return Fail(state, CodecDataError);
            state.selectorCount = static_cast<int>(value);
            state.fieldIndex = 0;
            state.selectorOnes = 0;
            state.phase = DecoderPhase::Selectors;
            break;

        case DecoderPhase::Selectors:
            while (state.fieldIndex < state.selectorCount) {
                if (!reader.Read(1, &value)) return ParseOutcome::NeedInput;
                if (value == 0) {
                    state.selectors[state.fieldIndex++] = static_cast<std::uint8_t>(state.selectorOnes);
                    state.selectorOnes = 0;
                } else if (++state.selectorOnes >= state.tableCount) {
                    return Fail(state, CodecDataError);
                }
            }
            UndoSelectorMoveToFront(state);
            state.tableIndex = 0;
            state.phase = DecoderPhase::CodeLengthStart;
            break;

        case DecoderPhase::CodeLengthStart:
            if (!reader.Read(format::kStartLengthBits, &value)) return ParseOutcome::NeedInput;
            state.currentLength = static_cast<int>(value);
            state.symbolIndex = 0;
            state.lengthStepPending = false;
            state.phase = DecoderPhase::CodeLengths;
            break;

        case DecoderPhase::CodeLengths:
            while (state.symbolIndex < state.alphabetSize) {
                if (!state.lengthStepPending) {
                    if (state.currentLength < 1 || state.currentLength > format::kMaxCodeLength)
                        return Fail(state, CodecDataError);
                    if (!reader.Read(1, &value)) return ParseOutcome::NeedInput;
                    if (value == 0) {
                        state.codeLengths[state.tableIndex][state.symbolIndex++] =
                            static_cast<std::uint8_t>(state.currentLength);
                        continue;
                    }
                    state.lengthStepPending = true;
                }
                if (!reader.Read(1, &value)) return ParseOutcome::NeedInput;
                state.currentLength += value == 0 ? 1 : -1;
                state.lengthStepPending = false;
            }
            if (++state.tableIndex < state.tableCount) {
                state.phase = DecoderPhase::CodeLengthStart;
            } else {
                StartSymbols(state);
            }
            break;

        case DecoderPhase::Symbols: {
            const ParseOutcome outcome = DecodeBlockSymbols(state, stream);
            if (outcome != ParseOutcome::BlockReady) return outcome;
            const int prepared = PrepareBlockOutput(state);
            if (prepared != CodecOk) return Fail(state, prepared);
            state.phase = DecoderPhase::Output;
            return ParseOutcome::BlockReady;
        }

        case DecoderPhase::Output:
        case DecoderPhase::Idle:
            return Fail(state, CodecSequenceError);
        }
    }
}

}  // namespace norix::codec
