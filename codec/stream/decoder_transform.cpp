// The inverse block-sorting transform: each position learns, in its upper 24
// bits, which position holds the byte that follows it in the original block.
#include "codec/stream/decoder_steps.h"

namespace norix::codec {

int PrepareBlockOutput(DecoderState& state) {
    const std::uint32_t length = state.symbols.length;
    if (state.originPointer >= length) return CodecDataError;

    // The counts sum to `length`, so every start stays inside the block.
    std::uint32_t start[256];
    std::uint32_t sum = 0;
    for (int value = 0; value < 256; ++value) {
        start[value] = sum;
        sum += state.byteCounts[value];
    }
    std::uint32_t* const positions = state.positions;
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::uint8_t value = static_cast<std::uint8_t>(positions[i]);
        positions[start[value]++] |= i << 8;
    }

    OutputProgress& output = state.output;
    output = OutputProgress{};
    output.link = positions[state.originPointer] >> 8;
    output.mask.Reset();
    return CodecOk;
}

}  // namespace norix::codec
