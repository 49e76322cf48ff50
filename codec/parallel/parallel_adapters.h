// The parallel drivers over C files and over memory: the reads, the writes
// and the progress around them, and codes instead of exceptions. The file
// layer's whole-file loops and the archive compressor call them once they
// have chosen to work on several threads; the number of processors is the
// default number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "codec/parallel/parallel_decoder.h"

namespace norix::codec {

// The number of processors, the default number of threads (at least 1).
int ProcessorCount();

// Told after each read of a source file.
using AfterRead = std::function<void()>;

// DecodeStreamsParallel's outcomes, and OutOfMemory when there was no memory
// or no thread for it.
enum class FileDecodeOutcome { Finished, HandOver, WriteFailed, OutOfMemory };

// DecodeStreamsParallel from `source`, as it stands, into `destination`,
// written in pieces of `pieceSize` bytes. A failed read shows in ferror(source).
FileDecodeOutcome DecodeFileParallel(std::FILE* source, std::FILE* destination, int threads, std::size_t pieceSize,
                                     const ParallelTuning& tuning, const AfterRead& afterRead,
                                     HandOverPoint* handOver);

// EncodeStreamParallel from `source`, as it stands, to its end into
// `destination`, with EncodeStreamParallel's codes. The files stay open.
int EncodeFileParallel(std::FILE* source, std::FILE* destination, int threads, int blockSize, int workFactor,
                       const AfterRead& afterRead);

// EncodeStreamParallel from the `size` bytes at `data` into *compressed
// (replaced). `consumed` (may be empty) is told how many input bytes have been
// taken so far.
int EncodeBufferParallel(const unsigned char* data, std::size_t size, int threads, int blockSize, int workFactor,
                         std::vector<unsigned char>* compressed,
                         const std::function<void(std::uint64_t)>& consumed = {});

}  // namespace norix::codec
