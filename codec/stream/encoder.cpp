// The resumable encoder interface: modes, the input/output state machine,
// the stream's frame around the blocks and the ownership of the stream's
// memory.
#include <cstring>
#include <new>

#include "codec/stream/codec_stream.h"
#include "codec/stream/crc.h"
#include "codec/stream/encoder.h"
#include "codec/stream/stream_framing.h"

namespace norix::codec {
namespace {

EncoderState* StateOf(CodecStream* stream) { return static_cast<EncoderState*>(stream->state); }

void FreeState(CodecStream* stream, EncoderState* s) {
    const CodecAllocator allocator = AllocatorOf(*stream);
    s->encoder.Release(allocator);
    allocator.Free(s->block);
    s->~EncoderState();
    allocator.Free(s);
}

// Starts the next block: number + 1, empty, no byte value used.
void StartNextBlock(EncoderState& s) {
    ++s.blockNumber;
    s.compressedLength = 0;
    s.copyPosition = 0;
    s.intake.StartBlock(s.block);
}

// Sorts and codes the current block (if not empty) into the start of the
// coding area, behind the stream header for the first block; `last` adds
// the end-of-stream marker and flushes. False when the compressed block did
// not fit its area (never expected).
bool CompressBlock(EncoderState& s, bool last) {
    const bool hasData = s.intake.Length() > 0;
    const std::uint32_t blockCrc = s.intake.Crc();
    if (hasData) {
        s.combinedCrc = CombineCrc(s.combinedCrc, blockCrc);
        s.encoder.Sort(s.block, s.intake.Length(), s.intake.Used());
    }

    // The sort no longer needs its cache: the coding area now takes the
    // compressed bytes.
    s.bits.Direct(s.encoder.CodingArea(), s.compressedCapacity);
    if (s.blockNumber == 1) {
        s.bits.Reset();
        WriteStreamHeader(s.bits, s.blockSize);
    }
    if (hasData) s.encoder.Write(s.bits, blockCrc);
    if (last) {
        WriteStreamEnd(s.bits, s.combinedCrc);
        s.bits.Flush();
    }
    s.compressedLength = s.bits.Length();
    s.copyPosition = 0;
    return !s.bits.Overflowed();
}

// Feeds input into the block until it is full, the input runs out or, when
// finishing, the announced input has all been taken. True if any was taken.
bool TakeInput(EncoderState& s, CodecStream* stream) {
    std::uint32_t take = stream->availIn;
    if (s.mode == EncoderMode::Finishing && take > s.expectedInput) take = s.expectedInput;
    const std::uint32_t taken = s.intake.Append(stream->nextIn, take);
    stream->nextIn += taken;
    stream->availIn -= taken;
    stream->totalIn += taken;
    if (s.mode == EncoderMode::Finishing) s.expectedInput -= taken;
    return taken > 0;
}

// A compressed block that did not fit its area is lost: nothing of it is
// handed out, and the stream reports the failure from now on.
bool FailStream(EncoderState& s) {
    s.failure = CodecFailure;
    s.compressedLength = 0;
    s.copyPosition = 0;
    return false;
}

bool CopyOutput(EncoderState& s, CodecStream* stream) {
    std::uint32_t count = s.compressedLength - s.copyPosition;
    if (count > stream->availOut) count = stream->availOut;
    if (count == 0) return false;
    std::memcpy(stream->nextOut, s.encoder.CodingArea() + s.copyPosition, count);
    s.copyPosition += count;
    stream->nextOut += count;
    stream->availOut -= count;
    stream->totalOut += count;
    return true;
}

// Runs the input/output state machine as far as input and output space allow,
// through as many blocks as they reach. True if any byte moved. A block that
// overflows its area sets s.failure and stops everything.
bool Process(EncoderState& s, CodecStream* stream) {
    bool progress = false;
    for (;;) {
        if (s.outputState) {
            progress |= CopyOutput(s, stream);
            if (s.copyPosition < s.compressedLength) break;
            const bool allOut = s.mode == EncoderMode::Finishing && s.expectedInput == 0 && !s.intake.RunPending();
            if (allOut) break;
            StartNextBlock(s);
            s.outputState = false;
        }
        progress |= TakeInput(s, stream);
        if (s.mode == EncoderMode::Finishing && s.expectedInput == 0) {
            s.intake.FlushRun();
            if (!CompressBlock(s, true)) return FailStream(s);
            s.outputState = true;
        } else if (s.intake.Full()) {
            if (!CompressBlock(s, false)) return FailStream(s);
            s.outputState = true;
        } else if (stream->availIn == 0) {
            break;
        }
    }
    return progress;
}

}  // namespace

int EncoderInit(CodecStream* stream, int blockSize, int workFactor) {
    if (stream == nullptr) return CodecParamError;
    if (blockSize < format::kMinBlockSize || blockSize > format::kMaxBlockSize) return CodecParamError;
    if (workFactor < 0 || workFactor > format::kMaxWorkFactor) return CodecParamError;
    if (workFactor == 0) workFactor = kDefaultWorkFactor;
    InstallDefaultHooks(stream);
    const CodecAllocator allocator = AllocatorOf(*stream);

    void* memory = allocator.Allocate(1, static_cast<int>(sizeof(EncoderState)));
    if (memory == nullptr) return CodecMemError;
    auto* s = new (memory) EncoderState(stream, blockSize);
    const std::uint32_t maxLength = MaxBlockLength(blockSize);
    s->block = static_cast<unsigned char*>(allocator.Allocate(static_cast<int>(maxLength + format::kOvershoot), 1));
    if (s->encoder.Allocate(allocator, blockSize, workFactor) != CodecOk || s->block == nullptr) {
        FreeState(stream, s);
        return CodecMemError;
    }
    s->compressedCapacity = CodingCapacityFor(maxLength);
    StartNextBlock(*s);

    stream->state = s;
    stream->totalIn = 0;
    stream->totalOut = 0;
    return CodecOk;
}

int EncoderStep(CodecStream* stream, int action) {
    if (CheckStreamState(stream, StreamDirection::Encode) != CodecOk) return CodecParamError;
    EncoderState& s = *StateOf(stream);
    if (s.failure != CodecOk) return s.failure;

    switch (s.mode) {
    case EncoderMode::Idle:
        return CodecSequenceError;
    case EncoderMode::Running:
        if (action == CodecRun) {
            const bool progress = Process(s, stream);
            if (s.failure != CodecOk) return s.failure;
            return progress ? CodecRunOk : CodecParamError;
        }
        if (action != CodecFinish) return CodecParamError;
        s.expectedInput = stream->availIn;
        s.mode = EncoderMode::Finishing;
        break;
    case EncoderMode::Finishing:
        break;
    }

    // Finishing: the caller must keep presenting exactly the announced input.
    if (action != CodecFinish || stream->availIn != s.expectedInput) return CodecSequenceError;
    const bool progress = Process(s, stream);
    if (s.failure != CodecOk) return s.failure;
    if (!progress) return CodecSequenceError;
    if (s.expectedInput > 0 || s.intake.RunPending() || s.copyPosition < s.compressedLength)
        return CodecFinishOk;
    s.mode = EncoderMode::Idle;
    return CodecStreamEnd;
}

int EncoderEnd(CodecStream* stream) {
    if (CheckStreamState(stream, StreamDirection::Encode) != CodecOk) return CodecParamError;
    FreeState(stream, StateOf(stream));
    stream->state = nullptr;
    return CodecOk;
}

}  // namespace norix::codec
