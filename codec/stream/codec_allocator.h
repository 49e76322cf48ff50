// Where the codec's parts take their memory: the allocation hooks of a
// stream, or the process heap for a part that works on its own (a block
// decoder or encoder of a parallel driver).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "codec/stream/codec_stream.h"

namespace norix::codec {

// Process-heap hooks used when the caller leaves them null. The product is
// checked so that a huge request fails instead of wrapping to a small block.
inline void* DefaultAllocHook(void* /*opaque*/, int count, int size) {
    if (count < 0 || size < 0) return nullptr;
    const std::size_t n = static_cast<std::size_t>(count);
    const std::size_t s = static_cast<std::size_t>(size);
    if (s != 0 && n > SIZE_MAX / s) return nullptr;
    const std::size_t bytes = n * s;
    return std::malloc(bytes == 0 ? 1 : bytes);
}

inline void DefaultFreeHook(void* /*opaque*/, void* pointer) { std::free(pointer); }

struct CodecAllocator {
    CodecAllocHook allocate = DefaultAllocHook;
    CodecFreeHook free = DefaultFreeHook;
    void* opaque = nullptr;

    void* Allocate(int count, int size) const { return allocate(opaque, count, size); }
    void Free(void* pointer) const {
        if (pointer != nullptr) free(opaque, pointer);
    }
};

// The hooks of a stream whose init has filled in the defaults.
inline CodecAllocator AllocatorOf(const CodecStream& stream) {
    return {stream.allocHook, stream.freeHook, stream.opaque};
}

}  // namespace norix::codec
