// Streams written by the standard bzip2 tool (signatures swapped) decode to
// the original data, and do so identically however the windows are cut.
#include <gtest/gtest.h>

#include <string>

#include "codec/stream/codec_stream.h"
#include "tests/codec/decoder/decode_driver.h"
#include "tests/codec/decoder/stream_builder.h"

namespace norix::testing {
namespace {

using namespace norix::codec;

Bytes Text(std::size_t n) {
    const std::string words[] = {"setup ", "video ", "phone ", "NORIX ", "install\n", "folder ", "the "};
    Bytes out;
    for (std::uint32_t i = 0; out.size() < n; i = i * 7 + 3) out.insert(out.end(), words[i % 7].begin(), words[i % 7].end());
    out.resize(n);
    return out;
}

Bytes Noise(std::size_t n) {
    Bytes out(n);
    std::uint32_t x = 2463534242u;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return out;
}

Bytes Runs(std::size_t n) {
    Bytes out;
    for (std::size_t i = 0; out.size() < n; ++i) out.insert(out.end(), (i * 37) % 700 + 1, static_cast<std::uint8_t>(i % 3));
    out.resize(n);
    return out;
}

Bytes AllByteValues(std::size_t n) {
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 131 + i / 256);
    return out;
}

Bytes FromBzip2(const std::string& flags, const Bytes& data) {
    int exitCode = -1;
    const Bytes theirs = RunBzip2(flags, data, &exitCode);
    EXPECT_EQ(exitCode, 0);
    return Bzip2ToOurs(theirs);
}

TEST(DecoderInterop, DecodesBzip2Streams) {
    ASSERT_TRUE(Bzip2Available());
    const struct {
        const char* name;
        Bytes data;
    } cases[] = {
        {"empty", {}},
        {"one byte", {'x'}},
        {"text", Text(70000)},
        {"noise", Noise(50000)},
        {"runs", Runs(120000)},
        {"all byte values", AllByteValues(65536)},
        {"one long run", Bytes(300000, 0xAB)},
        {"several blocks", Text(350000)},
    };
    for (const auto& c : cases) {
        for (const char* flags : {"-1", "-9"}) {
            SCOPED_TRACE(std::string(c.name) + " " + flags);
            const DecodeRun run = Decode(FromBzip2(flags, c.data));
            EXPECT_EQ(run.result, CodecStreamEnd);
            EXPECT_TRUE(run.output == c.data);
            EXPECT_EQ(run.totalOut, c.data.size());
        }
    }
}

TEST(DecoderInterop, NineBlockSizeStreamNeedsItsWholeCapacity) {
    // bzip2 -9 fills blocks far beyond 100000 positions; a -9 stream labelled as
    // block size 1 must be refused rather than overrun the smaller array.
    Bytes stream = FromBzip2("-9", Noise(400000));
    ASSERT_EQ(stream[3], '9');
    stream[3] = '1';
    EXPECT_EQ(Decode(stream).result, CodecDataError);
}

// One byte of input and one byte of output space per call must give the
// same bytes and the same result as one call over everything.
TEST(DecoderInterop, ByteAtATimeMatchesOneCall) {
    BlockSpec badCrc = BlockOf(Text(3000));
    badCrc.crc ^= 1;
    const struct {
        const char* name;
        Bytes stream;
    } cases[] = {
        {"bzip2 -1, two blocks", FromBzip2("-1", Text(110000))},
        {"bzip2 -9 runs", FromBzip2("-9", Runs(30000))},
        {"randomised blocks", BuildStream({BlockOf(Noise(2500), true), BlockOf(Runs(3000), true)})},
        {"altered block CRC", BuildStream({badCrc})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeRun whole = Decode(c.stream);
        const DecodeRun byByte = Decode(c.stream, 1, 1);
        const DecodeRun odd = Decode(c.stream, 7, 3);
        EXPECT_EQ(byByte.result, whole.result);
        EXPECT_EQ(odd.result, whole.result);
        EXPECT_TRUE(byByte.output == whole.output);
        EXPECT_TRUE(odd.output == whole.output);
        EXPECT_EQ(byByte.totalIn, whole.totalIn);
    }
}

}  // namespace
}  // namespace norix::testing
