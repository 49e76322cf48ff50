#include "tests/support/codec_roundtrip.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "codec/stream/codec_stream.h"

namespace norix::testing {

using namespace norix::codec;

Bytes Compress(const Bytes& input, int blockSize, int workFactor, std::uint32_t inputChunk,
               std::uint32_t outputChunk) {
    CodecStream stream;
    EXPECT_EQ(EncoderInit(&stream, blockSize, workFactor), CodecOk);
    Bytes out;
    unsigned char window[1 << 16];
    const std::uint32_t outLimit = outputChunk == 0 ? sizeof window : outputChunk;
    auto drain = [&] {
        out.insert(out.end(), window, window + (outLimit - stream.availOut));
        stream.nextOut = window;
        stream.availOut = outLimit;
    };
    stream.nextOut = window;
    stream.availOut = outLimit;

    std::size_t offset = 0;
    if (inputChunk != 0) {
        while (offset < input.size()) {
            const std::uint32_t n =
                static_cast<std::uint32_t>(std::min<std::size_t>(inputChunk, input.size() - offset));
            stream.nextIn = input.data() + offset;
            stream.availIn = n;
            while (stream.availIn > 0) {
                EXPECT_EQ(EncoderStep(&stream, CodecRun), CodecRunOk);
                drain();
            }
            offset += n;
        }
    }
    stream.nextIn = input.data() + offset;
    stream.availIn = static_cast<std::uint32_t>(input.size() - offset);
    int rc;
    do {
        rc = EncoderStep(&stream, CodecFinish);
        drain();
    } while (rc == CodecFinishOk);
    EXPECT_EQ(rc, CodecStreamEnd);
    EXPECT_EQ(stream.totalIn, input.size());
    EXPECT_EQ(stream.totalOut, out.size());
    EXPECT_EQ(EncoderEnd(&stream), CodecOk);
    return out;
}

Bytes Decompress(const Bytes& compressed, int* result) {
    CodecStream stream;
    *result = DecoderInit(&stream);
    if (*result != CodecOk) return {};
    Bytes out;
    unsigned char window[1 << 16];
    stream.nextIn = compressed.data();
    stream.availIn = static_cast<std::uint32_t>(compressed.size());
    do {
        stream.nextOut = window;
        stream.availOut = sizeof window;
        *result = DecoderStep(&stream);
        out.insert(out.end(), window, window + (sizeof window - stream.availOut));
    } while (*result == CodecOk && (stream.availIn > 0 || stream.availOut == 0));
    DecoderEnd(&stream);
    return out;
}

}  // namespace norix::testing
