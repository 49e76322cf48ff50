// The first run-length stage: input bytes enter the block here. Runs of 4 to
// 255 equal bytes are stored as four bytes and a count of the rest; the block
// CRC covers the input bytes as each run is closed into the block. The bytes
// closed by a stretch of input are that stretch less the run still pending at
// its end, so AppendInputBytes adds them to the CRC in one sweep afterwards
// instead of byte by byte inside the run loop.
#pragma once

#include "codec/stream/crc.h"
#include "codec/stream/encoder_state.h"

namespace norix::codec {

// The pending run and the block's fill, kept in locals while a stretch of
// input is taken (stores into the block could otherwise alias the state).
struct IntakeCursor {
    std::uint32_t runByte;
    std::uint32_t runLength;
    std::uint32_t blockLength;
    std::uint32_t blockCrc;
};

struct IntakeTarget {
    unsigned char* block;
    bool* used;
};

// Appends the pending run to the block; the caller accounts for its CRC.
inline void CloseRun(IntakeCursor& r, const IntakeTarget& t) {
    const auto x = static_cast<unsigned char>(r.runByte);
    const std::uint32_t k = r.runLength;
    t.used[x] = true;
    unsigned char* out = t.block + r.blockLength;
    if (k < static_cast<std::uint32_t>(format::kRunLengthThreshold)) {
        for (std::uint32_t i = 0; i < k; ++i) out[i] = x;
        r.blockLength += k;
        return;
    }
    const auto extra = static_cast<unsigned char>(k - format::kRunLengthThreshold);
    out[0] = out[1] = out[2] = out[3] = x;
    out[4] = extra;
    t.used[extra] = true;
    r.blockLength += 5;
}

// One input byte through the run-length stage, without the CRC (see above).
inline void AppendInputByte(IntakeCursor& r, const IntakeTarget& t, std::uint32_t c) {
    if (c != r.runByte && r.runLength == 1) {
        // The common case: a lone byte goes straight into the block.
        const auto x = static_cast<unsigned char>(r.runByte);
        t.used[x] = true;
        t.block[r.blockLength++] = x;
        r.runByte = c;
    } else if (c != r.runByte || r.runLength == format::kMaxRunLength) {
        if (r.runByte != kNoRunByte) CloseRun(r, t);
        r.runByte = c;
        r.runLength = 1;
    } else {
        ++r.runLength;
    }
}

// Appends input bytes while the block is below its fill limit, at most
// `count`; returns how many were taken. A block therefore ends at most 4 bytes
// past the limit (one closed run).
std::uint32_t AppendInputBytes(EncoderState& s, const unsigned char* in, std::uint32_t count);

// Closes the pending run, if any, before the last block is compressed.
void FlushRun(EncoderState& s);

// Starts the next block: number + 1, empty, no byte value used.
void PrepareNewBlock(EncoderState& s);

inline bool RunPending(const EncoderState& s) { return s.runByte != kNoRunByte; }

}  // namespace norix::codec
