// The first run-length stage: input bytes enter the block here. The bytes
// closed by a stretch of input are that stretch less the run still pending at
// its end, so AppendInputBytes adds them to the CRC in one sweep afterwards
// instead of byte by byte inside the run loop.
#include "codec/stream/crc.h"
#include "codec/stream/encoder.h"

namespace norix::codec {
namespace {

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

IntakeCursor CursorOf(const EncoderState& s) {
    return {s.runByte, s.runLength, s.blockLength, s.blockCrc};
}

void Store(EncoderState& s, const IntakeCursor& r) {
    s.runByte = r.runByte;
    s.runLength = r.runLength;
    s.blockLength = r.blockLength;
    s.blockCrc = r.blockCrc;
}

}  // namespace

std::uint32_t AppendInputBytes(EncoderState& s, const unsigned char* in, std::uint32_t count) {
    IntakeCursor r = CursorOf(s);
    const IntakeTarget target{s.block, s.used};
    const std::uint32_t limit = s.fillLimit;
    const std::uint32_t pendingBefore = r.runLength;  // 0 when no run is pending
    const auto runByteBefore = static_cast<unsigned char>(r.runByte);
    std::uint32_t taken = 0;
    while (taken < count && r.blockLength < limit) AppendInputByte(r, target, in[taken++]);

    // The pending run is always the tail of what has been seen, so the bytes
    // closed here are the earlier pending run and the input taken, less the
    // run pending now.
    if (taken > 0) {
        const std::uint32_t closed = pendingBefore + taken - r.runLength;
        const std::uint32_t fromBefore = closed < pendingBefore ? closed : pendingBefore;
        for (std::uint32_t i = 0; i < fromBefore; ++i) r.blockCrc = CrcUpdate(r.blockCrc, runByteBefore);
        r.blockCrc = CrcUpdateBytes(r.blockCrc, in, closed - fromBefore);
    }
    Store(s, r);
    return taken;
}

void FlushRun(EncoderState& s) {
    IntakeCursor r = CursorOf(s);
    if (r.runByte != kNoRunByte) {
        for (std::uint32_t i = 0; i < r.runLength; ++i)
            r.blockCrc = CrcUpdate(r.blockCrc, static_cast<unsigned char>(r.runByte));
        CloseRun(r, {s.block, s.used});
    }
    r.runByte = kNoRunByte;
    r.runLength = 0;
    Store(s, r);
}

void PrepareNewBlock(EncoderState& s) {
    ++s.blockNumber;
    s.blockLength = 0;
    s.compressedLength = 0;
    s.copyPosition = 0;
    s.blockCrc = kCrcStart;
    for (bool& u : s.used) u = false;
}

}  // namespace norix::codec
