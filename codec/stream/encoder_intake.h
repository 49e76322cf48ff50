// The first run-length stage: input bytes enter the block here. Runs of 4 to
// 255 equal bytes are stored as four bytes and a count of the rest; the block
// CRC covers the input bytes as each run is closed into the block.
#pragma once

#include "codec/stream/crc.h"
#include "codec/stream/encoder_state.h"

namespace norix::codec {

// Closes the pending run of s.runByte into the block.
void CloseRun(EncoderState& s);

// Closes the pending run, if any, before the last block is compressed.
void FlushRun(EncoderState& s);

// Starts the next block: number + 1, empty, no byte value used.
void PrepareNewBlock(EncoderState& s);

inline bool RunPending(const EncoderState& s) { return s.runByte != kNoRunByte; }

inline void AppendInputByte(EncoderState& s, std::uint32_t c) {
    if (c != s.runByte && s.runLength == 1) {
        // The common case: a lone byte goes straight into the block.
        const auto x = static_cast<unsigned char>(s.runByte);
        s.blockCrc = CrcUpdate(s.blockCrc, x);
        s.used[x] = true;
        s.block[s.blockLength++] = x;
        s.runByte = c;
    } else if (c != s.runByte || s.runLength == format::kMaxRunLength) {
        if (RunPending(s)) CloseRun(s);
        s.runByte = c;
        s.runLength = 1;
    } else {
        ++s.runLength;
    }
}

}  // namespace norix::codec
