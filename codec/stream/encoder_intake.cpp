#include "codec/stream/encoder_intake.h"

namespace norix::codec {
namespace {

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
