// Allocation of the CodecFile record from the C heap: the library stays free
// of the C++ allocation and exception machinery, and "no memory" is a code.
#pragma once

#include <cstdlib>
#include <new>

#include "codec/exports/codec_file.h"

namespace norix::codec::detail {

inline CodecFile* NewCodecFile() {
    void* memory = std::malloc(sizeof(CodecFile));
    return memory == nullptr ? nullptr : new (memory) CodecFile;
}

inline void DeleteCodecFile(CodecFile* handle) {
    handle->~CodecFile();
    std::free(handle);
}

}  // namespace norix::codec::detail
