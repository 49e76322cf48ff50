// Decoding the streams of a source in a row, the blocks of each stream on a
// pool of threads, with the output and results of the one-thread loop (see
// parallel_decoder.cpp for how). Whatever it cannot decode so (a damaged or
// cut stream, bytes after a stream, a small source) it hands over to the
// one-thread loop, at the start of the stream concerned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "codec/parallel/byte_sink.h"

namespace norix::codec {

// Up to `count` bytes of the source into `buffer`; fewer only at its end.
using ReadSource = std::function<std::size_t(unsigned char* buffer, std::size_t count)>;

// The decoder's sizes, which tests make small so that every source takes
// the parallel path and the read window moves in small steps.
struct ParallelTuning {
    std::size_t parallelFromBytes = 32 * 1024;  // smaller sources go to the one-thread loop
    std::size_t readPiece = 128 * 1024;         // bytes per read of the source
};

// Where the one-thread loop takes over: at the start of stream number
// `streamNumber` (from 1), `sourceOffset` bytes into the source, of whose
// output `writtenOutput` bytes are written already.
struct HandOverPoint {
    int streamNumber = 1;
    std::uint64_t sourceOffset = 0;
    std::uint64_t writtenOutput = 0;
};

enum class ParallelDecodeOutcome { Finished, HandOver, WriteFailed };

// Decodes on `threads` threads and writes the output in pieces of
// `pieceSize` bytes, each once the one-thread loop would surely have written
// it too. HandOver fills *handOver. Throws std::bad_alloc or
// std::system_error when there is no memory or no thread for it.
ParallelDecodeOutcome DecodeStreamsParallel(const ReadSource& read, const ByteSink& write, int threads,
                                            std::size_t pieceSize, const ParallelTuning& tuning,
                                            HandOverPoint* handOver);

}  // namespace norix::codec
