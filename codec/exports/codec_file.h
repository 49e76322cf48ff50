// The file layer of the library: moves data between an open C stream and a
// CodecStream through a 5000-byte buffer, one compressed stream per handle,
// and the two whole-file loops that the file exports run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "codec/stream/codec_stream.h"

namespace norix::codec {

// Size of every file-side buffer: reads, writes and the bytes one reader hands
// over to the next stream's reader.
constexpr int kFileBufferSize = 5000;

// One open compressed file, either direction. The file is not owned.
struct CodecFile {
    std::FILE* file = nullptr;
    unsigned char buffer[kFileBufferSize];
    std::int32_t bufferedCount = 0;
    bool writing = false;
    CodecStream stream;
    int lastError = CodecOk;
    bool initialised = false;
};

// Every operation stores its code in *error (when error is not null) and in the
// handle's lastError.
CodecFile* CodecFileWriteOpen(int* error, std::FILE* file, int blockSize, int workFactor);
void CodecFileWrite(int* error, CodecFile* handle, const void* bytes, int length);
// Frees the handle unless it fails with CodecSequenceError (not a writer) or,
// when not abandoning, CodecIoError or an encoder error; totals may be null.
void CodecFileWriteClose(int* error, CodecFile* handle, bool abandon, std::uint32_t* totalIn,
                         std::uint32_t* totalOut);

// leftover: bytes already read from the file that belong to this stream.
CodecFile* CodecFileReadOpen(int* error, std::FILE* file, const void* leftover, int leftoverCount);
int CodecFileRead(int* error, CodecFile* handle, void* bytes, int length);
// After the stream's end (lastError CodecStreamEnd): the bytes read beyond it, still in the handle's buffer.
void CodecFileReadGetLeftover(int* error, CodecFile* handle, const void** bytes, int* count);
void CodecFileReadClose(int* error, CodecFile* handle);

// True when no byte can be read from `file`; a byte that can be read is pushed back.
bool AtEndOfFile(std::FILE* file);

// Told the source's read position after each piece the whole-file loops take in.
struct FileProgress {
    void (*report)(void* context, long long sourcePosition) = nullptr;
    void* context = nullptr;
};

// Compresses all of `source` into `destination` as one stream (the exports'
// kExportBlockSize and kExportWorkFactor). Returns CodecOk,
// CodecIoError, CodecMemError or CodecFailure. Every file it closes is set to
// null, so that after a failure the caller closes exactly what is left open.
int CompressFileStream(std::FILE*& source, std::FILE*& destination,
                       const FileProgress* progress = nullptr);

// CompressFileStream on `threads` threads: the same stream, bit for bit, with
// the blocks sorted and coded in parallel. 1 (or less) runs CompressFileStream
// itself. Returns what CompressFileStream returns and closes files as it does.
int CompressFileStreamParallel(std::FILE*& source, std::FILE*& destination, int threads,
                               const FileProgress* progress = nullptr);

// Decompresses every stream of `source` in a row into `destination`; bytes after
// the last complete stream that do not begin a stream are ignored. *error (may be
// null) gets the code that ended it: CodecOk, or the failure's code (CodecIoError
// also when the output could not be written). Files are closed and nulled as above.
bool DecompressFileStream(std::FILE*& source, std::FILE*& destination, int* error = nullptr,
                          const FileProgress* progress = nullptr);

// DecompressFileStream on `threads` threads: the blocks of each stream are
// found by their signatures and decoded in parallel, and written in order.
// The same output, the same result and the same bytes written before a
// failure; 1 (or less) runs DecompressFileStream itself, and so does a source
// that cannot be repositioned.
bool DecompressFileStreamParallel(std::FILE*& source, std::FILE*& destination, int threads,
                                  int* error = nullptr, const FileProgress* progress = nullptr);

}  // namespace norix::codec
