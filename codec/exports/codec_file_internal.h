// What the file layer's units share and its callers do not see: result
// reporting, the CodecFile record's allocation, and progress reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "codec/exports/codec_file.h"

namespace norix::codec::detail {

// Stores `code` where the caller asked for it and, when there is a handle, as its last error.
inline void Report(int* error, CodecFile* handle, int code) {
    if (error != nullptr) *error = code;
    if (handle != nullptr) handle->lastError = code;
}

// The record comes from the C heap, so that "no memory" is a code the
// caller gets, not an exception.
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

// Closes `file` and forgets it, whatever fclose says: the stream is gone either way.
inline bool CloseAndForget(std::FILE*& file) {
    const int closed = std::fclose(file);
    file = nullptr;
    return closed == 0;
}

// A failed whole-file decompression: the code where the caller wants it.
inline bool DecompressionFailed(int* error, int code) {
    if (error != nullptr) *error = code;
    return false;
}

// The normal end of a whole-file decompression: everything read, the output
// flushed and both files closed.
inline bool FinishDecompression(std::FILE*& source, std::FILE*& destination, int* error) {
    if (std::ferror(source) != 0) return DecompressionFailed(error, CodecIoError);
    if (!CloseAndForget(source)) return DecompressionFailed(error, CodecIoError);
    if (std::ferror(destination) != 0) return DecompressionFailed(error, CodecIoError);
    if (std::fflush(destination) != 0) return DecompressionFailed(error, CodecIoError);
    if (!CloseAndForget(destination)) return DecompressionFailed(error, CodecIoError);
    if (error != nullptr) *error = CodecOk;
    return true;
}

// Where the one-thread loop starts: the number of the stream at the source's
// position (a failed signature ends a file normally after stream 1), the bytes
// of it already read from the source, and how much of its output an earlier
// pass has written (that much is decoded again but not written twice).
struct ResumePoint {
    int streamNumber = 1;
    const unsigned char* carried = nullptr;
    int carriedCount = 0;
    std::uint64_t writtenOutput = 0;
};

// The one-thread loop of DecompressFileStream from `from`.
bool DecompressStreamsFrom(std::FILE*& source, std::FILE*& destination, int* error, const FileProgress* progress,
                           const ResumePoint& from);

// The normal end of a whole-file compression: the output flushed and closed,
// then the source. CodecOk or CodecIoError.
inline int FinishCompression(std::FILE*& source, std::FILE*& destination) {
    if (std::ferror(destination) != 0) return CodecIoError;
    if (std::fflush(destination) != 0) return CodecIoError;
    if (!CloseAndForget(destination)) return CodecIoError;
    if (std::ferror(source) != 0) return CodecIoError;
    if (!CloseAndForget(source)) return CodecIoError;
    return CodecOk;
}

}  // namespace norix::codec::detail

namespace norix::codec {

// Tells the whole-file loops' caller the source's read position.
inline void ReportSourcePosition(const FileProgress* progress, std::FILE* source) {
    if (progress == nullptr || progress->report == nullptr) return;
    const long position = std::ftell(source);
    if (position >= 0) progress->report(progress->context, position);
}

}  // namespace norix::codec
