// The common head of EncoderState and DecoderState, the installation of the
// default allocation hooks, and the ownership check every stream operation
// starts with.
#pragma once

#include <cstdint>

#include "codec/stream/codec_allocator.h"
#include "codec/stream/codec_stream.h"

namespace norix::codec {

enum class StreamDirection : std::uint8_t { Decode = 1, Encode = 2 };

// First member of both state types, so a `void* state` of either kind can be
// inspected before it is trusted.
struct StreamStateHead {
    CodecStream* owner = nullptr;
    StreamDirection direction = StreamDirection::Decode;
};

// Fills in the hooks the caller left null; called by the init operations.
inline void InstallDefaultHooks(CodecStream* stream) {
    if (stream->allocHook == nullptr) stream->allocHook = DefaultAllocHook;
    if (stream->freeHook == nullptr) stream->freeHook = DefaultFreeHook;
}

inline void* StreamAllocate(CodecStream* stream, int count, int size) {
    return stream->allocHook(stream->opaque, count, size);
}

inline void StreamFree(CodecStream* stream, void* pointer) {
    if (pointer != nullptr) stream->freeHook(stream->opaque, pointer);
}

// CodecOk when `stream` is non-null and holds a state created for it in the
// given direction; CodecParamError otherwise (a state copied from another
// stream, or one of the other direction, must not be used).
inline int CheckStreamState(const CodecStream* stream, StreamDirection direction) {
    if (stream == nullptr || stream->state == nullptr) return CodecParamError;
    const auto* head = static_cast<const StreamStateHead*>(stream->state);
    if (head->owner != stream || head->direction != direction) return CodecParamError;
    return CodecOk;
}

}  // namespace norix::codec
