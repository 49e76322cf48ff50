// Encoding one stream with its blocks sorted and coded on a pool of threads:
// the stream the one-thread encoder writes, bit for bit (see
// parallel_encoder.cpp for how).
#pragma once

#include <cstddef>
#include <functional>

#include "codec/parallel/byte_sink.h"

namespace norix::codec {

// Up to `count` bytes of the input into `buffer`, 0 at its end; *failed set
// when the input could not be read.
using ReadInput = std::function<std::size_t(unsigned char* buffer, std::size_t count, bool* failed)>;

// The whole input as one stream of `blockSize` and `workFactor`, its blocks
// coded on `threads` threads. CodecOk, CodecIoError (a read or a write
// failed), CodecMemError (no memory or no thread) or CodecFailure (a block
// did not fit its coding area). Never throws.
int EncodeStreamParallel(const ReadInput& read, const ByteSink& write, int threads, int blockSize,
                         int workFactor);

}  // namespace norix::codec
