// Deterministic inputs of the kinds a compressor meets, shared by the native
// and the Windows tests: the same seed gives the same bytes everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace norix::testing {

using Bytes = std::vector<std::uint8_t>;

// Words of one to three syllables with a skewed choice, like prose: common
// words repeat, but rotations soon differ, as they do in real text.
Bytes TextLike(std::size_t size, std::uint32_t seed = 1);
// Records of small little-endian numbers with some noise, like object code.
Bytes BinaryLike(std::size_t size, std::uint32_t seed = 1);
// Bytes of a 64-bit xorshift generator: nothing for the compressor to find.
Bytes Incompressible(std::size_t size, std::uint32_t seed = 1);
// Uniform bytes below `alphabet` (2 to 256): few values make long equal stretches.
Bytes RandomBytes(std::size_t size, std::uint32_t seed, int alphabet);
// Runs of 1 to 700 equal bytes of three values.
Bytes Runs(std::size_t size);
// Every byte value, evenly spread, with noise between.
Bytes EveryByteValue(std::size_t size);
// `pattern` repeated to `size` bytes.
Bytes Repeat(const char* pattern, std::size_t size);
Bytes Concat(std::initializer_list<Bytes> parts);

}  // namespace norix::testing
