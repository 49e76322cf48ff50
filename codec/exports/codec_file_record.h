// Allocation of the CodecFile record from the C heap: the library stays free
// of the C++ allocation and exception machinery, and "no memory" is a code.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <new>

#include "codec/exports/codec_file.h"
#include "codec/exports/codec_file_status.h"

namespace norix::codec::detail {

inline CodecFile* NewCodecFile() {
    void* memory = std::malloc(sizeof(CodecFile));
    return memory == nullptr ? nullptr : new (memory) CodecFile;
}

inline void DeleteCodecFile(CodecFile* handle) {
    handle->~CodecFile();
    std::free(handle);
}

// The part of opening a reader or a writer that both share, after their own
// argument checks: a file whose error indicator is set is refused, then the
// record is allocated for it. Null, with the code reported, on failure.
inline CodecFile* NewCodecFileFor(int* error, std::FILE* file) {
    if (std::ferror(file) != 0) {
        Report(error, nullptr, CodecIoError);
        return nullptr;
    }
    CodecFile* handle = NewCodecFile();
    if (handle == nullptr) {
        Report(error, nullptr, CodecMemError);
        return nullptr;
    }
    handle->file = file;
    return handle;
}

}  // namespace norix::codec::detail
