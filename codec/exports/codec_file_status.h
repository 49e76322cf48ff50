// Result reporting shared by the file-layer operations.
#pragma once

#include "codec/exports/codec_file.h"

namespace norix::codec::detail {

// Stores `code` where the caller asked for it and, when there is a handle, as its last error.
inline void Report(int* error, CodecFile* handle, int code) {
    if (error != nullptr) *error = code;
    if (handle != nullptr) handle->lastError = code;
}

}  // namespace norix::codec::detail
