// Where the output stage of a block stands: the one-stream decoder's, and a
// reader's of a block decoded on its own whose walked bytes are expanded only
// as they are read.
#pragma once

#include <cstdint>

#include "codec/stream/crc.h"
#include "codec/stream/randomisation.h"

namespace norix::codec {

// Position reached in emitting the block.
struct OutputProgress {
    std::uint32_t link = 0;          // first position of the inverse transform's walk
    bool walked = false;             // the block's bytes have replaced its positions
    std::uint32_t taken = 0;         // bytes of the block taken so far
    std::uint32_t pendingCopies = 0; // copies of runByte still to emit
    std::uint8_t runByte = 0;
    int runCount = 0;                // equal bytes seen in a row (0: none yet)
    std::uint32_t blockCrc = kCrcStart;
    RandomisationMask mask;
};

enum class EmitOutcome {
    NeedSpace,  // the output window is full
    BlockDone,  // every byte of the block has been emitted
    Failed,     // the block is damaged (the decoder's failure holds the code)
};

// The stage the decoder runs once a block is walked, also for a caller that
// keeps a block's walked bytes to put them out later: undoes randomisation
// and the first run-length stage for the `length` bytes, from where
// `progress` stands, into [out, end), and moves `out` past what it wrote.
// NeedSpace, BlockDone, or Failed when four equal bytes end the block
// without a count.
EmitOutcome ExpandWalkedBytes(const std::uint8_t* bytes, std::uint32_t length, bool randomised,
                              OutputProgress& progress, unsigned char*& out, unsigned char* end);

}  // namespace norix::codec
