// Feeds arbitrary bytes to the decoder twice: in one window, and in small
// windows of input and output space chosen by the first byte. Both must end
// alike with the same output, and neither may touch memory it does not own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec/stream/codec_stream.h"

namespace {

using namespace norix::codec;

// Output beyond this is not compared (a stream can expand a thousandfold).
constexpr std::size_t kOutputCap = 1u << 16;

struct Outcome {
    int result = 0;
    std::size_t produced = 0;
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a of the first kOutputCap bytes
    std::uint32_t totalIn = 0;
    std::uint32_t availIn = 0;
};

Outcome Run(const std::uint8_t* data, std::size_t size, std::size_t inChunk, std::size_t outChunk) {
    Outcome outcome;
    CodecStream stream;
    if (DecoderInit(&stream) != CodecOk) std::abort();
    static std::vector<unsigned char> window;
    window.resize(outChunk);
    std::size_t offered = 0;
    for (;;) {
        if (stream.availIn == 0 && offered < size) {
            const std::size_t n = size - offered < inChunk ? size - offered : inChunk;
            stream.nextIn = data + offered;
            stream.availIn = static_cast<std::uint32_t>(n);
            offered += n;
        }
        const std::uint32_t inBefore = stream.totalIn;
        stream.nextOut = window.data();
        stream.availOut = static_cast<std::uint32_t>(window.size());
        outcome.result = DecoderStep(&stream);
        const std::size_t produced = window.size() - stream.availOut;
        for (std::size_t i = 0; i < produced && outcome.produced + i < kOutputCap; ++i)
            outcome.hash = (outcome.hash ^ window[i]) * 1099511628211ull;
        outcome.produced += produced;
        if (outcome.result != CodecOk || outcome.produced >= kOutputCap) break;
        if (produced == 0 && stream.totalIn == inBefore && stream.availIn == 0 && offered == size) break;
    }
    outcome.totalIn = stream.totalIn;
    outcome.availIn = stream.availIn;
    if (DecoderEnd(&stream) != CodecOk) std::abort();
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t inChunk = (data[0] & 0x0F) + 1;
    const std::size_t outChunk = std::size_t{1} << ((data[0] >> 4) & 0x0F);
    ++data;
    --size;
    const Outcome whole = Run(data, size, size == 0 ? 1 : size, kOutputCap);
    const Outcome pieces = Run(data, size, inChunk, outChunk);
    if (whole.produced >= kOutputCap || pieces.produced >= kOutputCap) return 0;
    if (whole.result != pieces.result || whole.produced != pieces.produced || whole.hash != pieces.hash) std::abort();
    // Where the stream ends, the same bytes are left over however it was fed.
    if (whole.result == CodecStreamEnd && (whole.totalIn != pieces.totalIn || whole.availIn + whole.totalIn != size))
        std::abort();
    return 0;
}
