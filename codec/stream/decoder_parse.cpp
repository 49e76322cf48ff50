// The parser of the stream's own fields: the stream header, the marks that
// begin a block or end the stream, and the combined CRC; each block's fields
// are its block decoder's. One field per phase, so a call that runs out of
// input leaves the phase at the field it could not finish.
#include "codec/stream/decoder.h"

namespace norix::codec {

namespace {

ParseOutcome Fail(DecoderState& state, int code) {
    state.failure = code;
    return ParseOutcome::Failed;
}

enum class Field { Done, NeedInput, Failed };

// The header a byte at a time, so that a wrong byte fails as it arrives;
// the block size digit sets up the block decoder's memory.
Field ReadHeader(DecoderState& state, CodecStream& stream, BitReader& reader) {
    std::uint32_t value = 0;
    while (state.fieldIndex < kStreamHeaderBytes) {
        if (!reader.Read(8, &value)) return Field::NeedInput;
        const int checked = CheckStreamHeaderByte(state.fieldIndex, value);
        if (checked == 0) {
            Fail(state, CodecMagicError);
            return Field::Failed;
        }
        if (++state.fieldIndex == kStreamHeaderBytes) state.blockSize = checked;
    }
    const int allocated = state.block.Allocate(AllocatorOf(stream), BlockMemoryPlan{state.blockSize});
    if (allocated != CodecOk) {
        Fail(state, allocated);
        return Field::Failed;
    }
    state.fieldIndex = 0;
    state.phase = DecoderPhase::Mark;
    return Field::Done;
}

// A block signature or the end-of-stream marker, told apart by their first
// byte; any byte that matches neither is damage.
Field ReadMark(DecoderState& state, BitReader& reader) {
    std::uint32_t value = 0;
    if (state.fieldIndex == 0) {
        if (!reader.Read(8, &value)) return Field::NeedInput;
        if (!MarkOfFirstByte(value, &state.markKind)) {
            Fail(state, CodecDataError);
            return Field::Failed;
        }
        state.fieldIndex = 1;
    }
    const unsigned char(&mark)[6] = MarkBytes(state.markKind);
    while (state.fieldIndex < 6) {
        if (!reader.Read(8, &value)) return Field::NeedInput;
        if (value != mark[state.fieldIndex]) {
            Fail(state, CodecDataError);
            return Field::Failed;
        }
        ++state.fieldIndex;
    }
    if (state.markKind == MarkKind::StreamEnd) {
        state.phase = DecoderPhase::CombinedCrc;
    } else {
        ++state.blockNumber;
        state.block.Start();
        state.phase = DecoderPhase::Block;
    }
    return Field::Done;
}

}  // namespace

ParseOutcome ParseStream(DecoderState& state, CodecStream& stream) {
    BitReader reader(state.bitBuffer, InputOf(stream));
    Field field = Field::Done;
    while (field == Field::Done) {
        switch (state.phase) {
        case DecoderPhase::StreamHeader:
            field = ReadHeader(state, stream, reader);
            break;
        case DecoderPhase::Mark:
            field = ReadMark(state, reader);
            break;
        case DecoderPhase::CombinedCrc:
            if (!reader.Read(32, &state.storedCombinedCrc)) return ParseOutcome::NeedInput;
            return ParseOutcome::StreamEnd;
        case DecoderPhase::Block:
            switch (state.block.Parse(state.bitBuffer, InputOf(stream))) {
            case BlockParse::NeedInput:
                return ParseOutcome::NeedInput;
            case BlockParse::Failed:
                return Fail(state, state.block.Failure());
            case BlockParse::Ready:
                state.phase = DecoderPhase::Output;
                return ParseOutcome::BlockReady;
            }
            break;
        case DecoderPhase::Output:
        case DecoderPhase::Idle:
            return Fail(state, CodecSequenceError);
        }
    }
    return field == Field::NeedInput ? ParseOutcome::NeedInput : ParseOutcome::Failed;
}

}  // namespace norix::codec
