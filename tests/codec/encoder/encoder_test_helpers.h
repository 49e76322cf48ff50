// Compressing and decompressing whole buffers through the stream interface,
// and sample inputs of the kinds the encoder meets.
#pragma once

#include <cstdint>
#include <vector>

namespace norix::testing {

using Bytes = std::vector<std::uint8_t>;

// Compresses `input` in one stream. `inputChunk` and `outputChunk` bound the
// bytes offered per call (0: everything at once); the run action feeds the
// chunks, the finish action ends the stream. Fails the calling test on an
// unexpected result code.
Bytes Compress(const Bytes& input, int blockSize = 1, int workFactor = 0,
               std::uint32_t inputChunk = 0, std::uint32_t outputChunk = 0);

// Decodes one stream of ours with our decoder; *result receives the last code.
Bytes Decompress(const Bytes& stream, int* result);

// Deterministic inputs.
Bytes SampleText(std::size_t size, std::uint32_t seed);
Bytes SampleBinary(std::size_t size, std::uint32_t seed);
Bytes EveryByteValue(std::size_t size);
Bytes Repeat(const char* pattern, std::size_t size);

// The randomised flag of the first block of a stream (bit 112).
bool FirstBlockRandomised(const Bytes& stream);

}  // namespace norix::testing
