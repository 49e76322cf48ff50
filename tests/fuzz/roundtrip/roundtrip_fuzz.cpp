// Compresses fuzz input and decodes it back: every input must survive the
// round trip, whatever the work factor, block boundaries and call sizes.
//
// Input layout: byte 0 picks the work factor (small ones force randomised
// blocks), byte 1 how often the rest is repeated (so that runs, several
// blocks and repetitive blocks occur), byte 2 the output space per call.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec/stream/codec_stream.h"

using namespace norix::codec;

namespace {

constexpr std::size_t kMaxExpanded = 260000;  // more than two blocks of size 1

std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& input, int workFactor,
                                   std::uint32_t outChunk) {
    CodecStream stream;
    if (EncoderInit(&stream, 1, workFactor) != CodecOk) std::abort();
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> window(outChunk);
    stream.nextIn = input.data();
    stream.availIn = static_cast<std::uint32_t>(input.size());
    int rc;
    do {
        stream.nextOut = window.data();
        stream.availOut = outChunk;
        rc = EncoderStep(&stream, CodecFinish);
        out.insert(out.end(), window.data(), window.data() + (outChunk - stream.availOut));
    } while (rc == CodecFinishOk);
    if (rc != CodecStreamEnd || stream.totalIn != input.size()) std::abort();
    EncoderEnd(&stream);
    return out;
}

std::vector<std::uint8_t> Decompress(const std::vector<std::uint8_t>& compressed) {
    CodecStream stream;
    if (DecoderInit(&stream) != CodecOk) std::abort();
    std::vector<std::uint8_t> out;
    std::uint8_t window[4096];
    stream.nextIn = compressed.data();
    stream.availIn = static_cast<std::uint32_t>(compressed.size());
    int rc;
    do {
        stream.nextOut = window;
        stream.availOut = sizeof window;
        rc = DecoderStep(&stream);
        out.insert(out.end(), window, window + (sizeof window - stream.availOut));
    } while (rc == CodecOk && (stream.availIn > 0 || stream.availOut == 0));
    if (rc != CodecStreamEnd || stream.availIn != 0) std::abort();
    DecoderEnd(&stream);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int workFactor = data[0] % 251;
    const std::size_t repeats = 1 + (data[1] & 0x80 ? (data[1] & 0x7F) * 64u : data[1] % 4u);
    const std::uint32_t outChunk = data[2] < 16 ? 1u + data[2] : 65536u;
    const std::uint8_t* payload = data + 3;
    const std::size_t payloadSize = size - 3;

    std::vector<std::uint8_t> input;
    for (std::size_t r = 0; r < repeats && input.size() < kMaxExpanded; ++r)
        input.insert(input.end(), payload, payload + payloadSize);
    if (input.size() > kMaxExpanded) input.resize(kMaxExpanded);

    if (Decompress(Compress(input, workFactor, outChunk)) != input) std::abort();
    return 0;
}
