#include "codec/stream/encoder_intake.h"

namespace norix::codec {

void CloseRun(EncoderState& s) {
    const auto x = static_cast<unsigned char>(s.runByte);
    const std::uint32_t k = s.runLength;
    for (std::uint32_t i = 0; i < k; ++i) s.blockCrc = CrcUpdate(s.blockCrc, x);
    s.used[x] = true;
    unsigned char* out = s.block + s.blockLength;
    if (k < static_cast<std::uint32_t>(format::kRunLengthThreshold)) {
        for (std::uint32_t i = 0; i < k; ++i) out[i] = x;
        s.blockLength += k;
        return;
    }
    const auto extra = static_cast<unsigned char>(k - format::kRunLengthThreshold);
    out[0] = out[1] = out[2] = out[3] = x;
    out[4] = extra;
    s.used[extra] = true;
    s.blockLength += 5;
}

void FlushRun(EncoderState& s) {
    if (RunPending(s)) CloseRun(s);
    s.runByte = kNoRunByte;
    s.runLength = 0;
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
