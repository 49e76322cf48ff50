// Runs a whole decode through DecoderStep with input and output windows of a
// chosen size, the way the file layer feeds the decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "tests/support/bzip2_peer.h"

namespace norix::testing {

struct DecodeRun {
    int result = 0;              // last DecoderStep result
    Bytes output;
    std::uint32_t totalIn = 0;
    std::uint32_t availIn = 0;   // input left unconsumed in the final window
    std::uint32_t totalOut = 0;
};

constexpr std::size_t kWholeBuffer = std::numeric_limits<std::size_t>::max();

// Feeds `input` at most `inChunk` bytes and `outChunk` bytes of output space at
// a time, until a step returns non-zero or can make no more progress.
DecodeRun Decode(const Bytes& input, std::size_t inChunk = kWholeBuffer, std::size_t outChunk = 1 << 20);

}  // namespace norix::testing
