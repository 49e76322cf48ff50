// DecoderInit, DecoderStep and DecoderEnd: the lifecycle of a decoding
// stream and the alternation between parsing and emitting its blocks.
#include <new>

#include "codec/stream/crc.h"
#include "codec/stream/decoder.h"

namespace norix::codec {

namespace {

// Gives null when the check rejects the stream for decoding, which DecoderStep and DecoderEnd both
// report as CodecParamError.
DecoderState* StateOf(CodecStream* stream) {
    if (CheckStreamState(stream, StreamDirection::Decode) != CodecOk) return nullptr;
    return static_cast<DecoderState*>(stream->state);
}

// Records the code so that later DecoderStep calls repeat it, and hands it back so a caller can
// fail in one return.
int Failed(DecoderState& state, int code) {
    state.failure = code;
    return code;
}

// A block has been emitted in full: its CRC must match before the next one.
int FinishBlock(DecoderState& state) {
    const std::uint32_t blockCrc = state.block.EmittedCrc();
    if (blockCrc != state.block.StoredCrc()) return Failed(state, CodecDataError);
    // Rotates left by one bit before the XOR, so the order of blocks counts: 0x80000001 becomes
    // 0x00000003, then takes in blockCrc.
    state.combinedCrc = CombineCrc(state.combinedCrc, blockCrc);
    // ReadMark takes index 0 to mean that no byte of the next mark has been read yet.
    state.fieldIndex = 0;
    state.phase = DecoderPhase::Mark;
    return CodecOk;
}

// The block's next bytes into the output window.
EmitOutcome EmitBlock(DecoderState& state, CodecStream& stream) {
    unsigned char* out = stream.nextOut;
    const EmitOutcome outcome = state.block.Emit(out, stream.nextOut + stream.availOut);
    if (outcome == EmitOutcome::Failed) state.failure = state.block.Failure();
    // Counted whatever the outcome, so bytes written before a failure still show in the stream's
    // window and totals.
    const auto produced = static_cast<std::uint32_t>(out - stream.nextOut);
    stream.nextOut = out;
    stream.availOut -= produced;
    stream.totalOut += produced;
    return outcome;
}

}  // namespace

int DecoderInit(CodecStream* stream) {
    if (stream == nullptr) return CodecParamError;
    InstallDefaultHooks(stream);
    void* memory = StreamAllocate(stream, 1, static_cast<int>(sizeof(DecoderState)));
    if (memory == nullptr) return CodecMemError;
    auto* state = new (memory) DecoderState{};
    state->head.owner = stream;
    state->head.direction = StreamDirection::Decode;
    stream->state = state;
    stream->totalIn = 0;
    stream->totalOut = 0;
    return CodecOk;
}

int DecoderStep(CodecStream* stream) {
    DecoderState* state = StateOf(stream);
    if (state == nullptr) return CodecParamError;
    // A decoder that has failed stays failed: its tables may be half built.
    if (state->failure != CodecOk) return state->failure;

    for (;;) {
        // Reached only by calling again after CodecStreamEnd; the code is not stored as a failure.
        if (state->phase == DecoderPhase::Idle) return CodecSequenceError;

        if (state->phase == DecoderPhase::Output) {
            const EmitOutcome emitted = EmitBlock(*state, *stream);
            // The phase stays Output, so the next call goes on with the same block.
            if (emitted == EmitOutcome::NeedSpace) return CodecOk;
            if (emitted == EmitOutcome::Failed) return state->failure;
            const int finished = FinishBlock(*state);
            if (finished != CodecOk) return finished;
            continue;
        }

        switch (ParseStream(*state, *stream)) {
        case ParseOutcome::NeedInput:
            return CodecOk;
        case ParseOutcome::Failed:
            return state->failure;
        case ParseOutcome::BlockReady:
            // ParseStream has already set the phase to Output, so the next turn emits the block.
            continue;
        case ParseOutcome::StreamEnd:
            // The running value starts at 0, so a stream without blocks must store 0 here.
            if (state->storedCombinedCrc != state->combinedCrc) return Failed(*state, CodecDataError);
            state->phase = DecoderPhase::Idle;
            return CodecStreamEnd;
        }
    }
}

int DecoderEnd(CodecStream* stream) {
    DecoderState* state = StateOf(stream);
    if (state == nullptr) return CodecParamError;
    // The block's memory goes first, while the state that holds the block decoder still exists.
    // Neither phase nor failure is looked at, so a stream can be ended midway.
    state->block.Release(AllocatorOf(*stream));
    // The state was built by placement new, so its destructor is called by hand before the memory
    // is returned.
    state->~DecoderState();
    StreamFree(stream, state);
    stream->state = nullptr;
    return CodecOk;
}

}  // namespace norix::codec
