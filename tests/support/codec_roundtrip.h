// Whole buffers through the stream interface of the codec, for tests that
// need compressed input or check a round trip.
#pragma once

#include <cstdint>

#include "tests/support/sample_data.h"

namespace norix::testing {

// Compresses `input` in one stream. `inputChunk` and `outputChunk` bound the
// bytes offered per call (0: everything at once); the run action feeds the
// chunks, the finish action ends the stream. Fails the calling test on an
// unexpected result code. Block size 1 and the default work factor are what
// the library's file export writes.
Bytes Compress(const Bytes& input, int blockSize = 1, int workFactor = 0,
               std::uint32_t inputChunk = 0, std::uint32_t outputChunk = 0);

// Decodes one stream of ours with our decoder; *result receives the last code.
Bytes Decompress(const Bytes& stream, int* result);

}  // namespace norix::testing
