// The resumable encoder interface: modes, the input/output state machine and
// the ownership of the stream's arrays.
#include <new>

#include "codec/stream/codec_stream.h"
#include "codec/stream/encoder.h"

namespace norix::codec {
namespace {

EncoderState* StateOf(CodecStream* stream) { return static_cast<EncoderState*>(stream->state); }

void FreeArrays(CodecStream* stream, EncoderState* s) {
    StreamFree(stream, s->block);
    StreamFree(stream, s->secondary);
    StreamFree(stream, s->position);
    StreamFree(stream, s->buckets);
}

// Feeds input into the block until it is full, the input runs out or, when
// finishing, the announced input has all been taken. True if any was taken.
bool TakeInput(EncoderState& s, CodecStream* stream) {
    std::uint32_t take = stream->availIn;
    if (s.mode == EncoderMode::Finishing && take > s.expectedInput) take = s.expectedInput;
    const std::uint32_t taken = AppendInputBytes(s, stream->nextIn, take);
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
    const unsigned char* from = CompressedBytes(s) + s.copyPosition;
    for (std::uint32_t i = 0; i < count; ++i) stream->nextOut[i] = from[i];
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
            const bool allOut = s.mode == EncoderMode::Finishing && s.expectedInput == 0 &&
                                !RunPending(s);
            if (allOut) break;
            PrepareNewBlock(s);
            s.outputState = false;
        }
        progress |= TakeInput(s, stream);
        if (s.mode == EncoderMode::Finishing && s.expectedInput == 0) {
            FlushRun(s);
            if (!CompressBlock(s, true)) return FailStream(s);
            s.outputState = true;
        } else if (s.blockLength >= s.fillLimit) {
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
    if (workFactor == 0) workFactor = format::kDefaultWorkFactor;
    InstallDefaultHooks(stream);

    void* memory = StreamAllocate(stream, 1, static_cast<int>(sizeof(EncoderState)));
    if (memory == nullptr) return CodecMemError;
    auto* s = new (memory) EncoderState{};

    const auto maxLength = static_cast<int>(format::kBlockSizeUnit) * blockSize;
    const int withOvershoot = maxLength + static_cast<int>(format::kOvershoot);
    s->block = static_cast<unsigned char*>(StreamAllocate(stream, withOvershoot, 1));
    s->secondary = static_cast<std::uint16_t*>(
        StreamAllocate(stream, withOvershoot, static_cast<int>(sizeof(std::uint16_t))));
    s->position = static_cast<std::uint32_t*>(
        StreamAllocate(stream, maxLength, static_cast<int>(sizeof(std::uint32_t))));
    s->buckets = static_cast<std::uint32_t*>(StreamAllocate(
        stream, blocksort::kBucketCount + 1, static_cast<int>(sizeof(std::uint32_t))));
    if (!s->block || !s->secondary || !s->position || !s->buckets) {
        FreeArrays(stream, s);
        StreamFree(stream, s);
        return CodecMemError;
    }

    s->head.owner = stream;
    s->head.direction = StreamDirection::Encode;
    s->mode = EncoderMode::Running;
    s->outputState = false;
    s->blockSize = blockSize;
    s->maxBlockLength = static_cast<std::uint32_t>(maxLength);
    s->fillLimit = s->maxBlockLength - format::kFillMargin;
    s->compressedCapacity = CompressedCapacityFor(s->maxBlockLength);
    s->failure = CodecOk;
    s->workFactor = workFactor;
    s->runByte = kNoRunByte;
    s->runLength = 0;
    s->combinedCrc = 0;
    s->blockNumber = 0;
    PrepareNewBlock(*s);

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
    if (s.expectedInput > 0 || RunPending(s) || s.copyPosition < s.compressedLength)
        return CodecFinishOk;
    s.mode = EncoderMode::Idle;
    return CodecStreamEnd;
}

int EncoderEnd(CodecStream* stream) {
    if (CheckStreamState(stream, StreamDirection::Encode) != CodecOk) return CodecParamError;
    EncoderState* s = StateOf(stream);
    FreeArrays(stream, s);
    StreamFree(stream, s);
    stream->state = nullptr;
    return CodecOk;
}

}  // namespace norix::codec
