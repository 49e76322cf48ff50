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
    std::uint32_t taken = 0;
    while (taken < count && r.blockLength < limit) AppendInputByte(r, target, in[taken++]);
    Store(s, r);
    return taken;
}

void FlushRun(EncoderState& s) {
    IntakeCursor r = CursorOf(s);
    if (r.runByte != kNoRunByte) CloseRun(r, {s.block, s.used});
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
