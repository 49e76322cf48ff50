// The bytes closed by a stretch of input are that stretch less the run still
// pending at its end, so Append adds them to the CRC in one sweep afterwards
// instead of byte by byte inside the run loop.
#include "codec/stream/block_intake.h"

#include "codec/stream/crc.h"
#include "codec/stream/format_constants.h"

namespace norix::codec {
namespace {

// The pending run and the block's fill, kept in locals while a stretch of
// input is taken (stores into the block could otherwise alias the intake).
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

}  // namespace

BlockIntake::BlockIntake(std::uint32_t maxBlockLength)
    : fillLimit_(maxBlockLength - format::kFillMargin), crc_(kCrcStart) {}

void BlockIntake::StartBlock(unsigned char* block) {
    block_ = block;
    length_ = 0;
    crc_ = kCrcStart;
    for (bool& u : used_) u = false;
}

std::uint32_t BlockIntake::Append(const unsigned char* in, std::uint32_t count) {
    IntakeCursor r{runByte_, runLength_, length_, crc_};
    const IntakeTarget target{block_, used_};
    const std::uint32_t limit = fillLimit_;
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
    runByte_ = r.runByte;
    runLength_ = r.runLength;
    length_ = r.blockLength;
    crc_ = r.blockCrc;
    return taken;
}

void BlockIntake::FlushRun() {
    if (runByte_ == kNoRunByte) return;
    for (std::uint32_t i = 0; i < runLength_; ++i) crc_ = CrcUpdate(crc_, static_cast<unsigned char>(runByte_));
    IntakeCursor r{runByte_, runLength_, length_, crc_};
    CloseRun(r, {block_, used_});
    length_ = r.blockLength;
    runByte_ = kNoRunByte;
    runLength_ = 0;
}

}  // namespace norix::codec
