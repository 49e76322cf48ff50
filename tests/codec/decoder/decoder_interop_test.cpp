// Streams written by the standard bzip2 tool (signatures swapped) decode to
// the original data, and do so identically however the windows are cut.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "codec/stream/codec_stream.h"
#include "codec/stream/format_constants.h"
#include "tests/codec/decoder/decode_driver.h"
#include "tests/support/stream_builder.h"
#include "tests/support/sample_data.h"

namespace norix::testing {
namespace {

using namespace norix::codec;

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
        {"text", TextLike(70000)},
        {"noise", Incompressible(50000)},
        {"runs", Runs(120000)},
        {"all byte values", EveryByteValue(65536)},
        {"one long run", Bytes(300000, 0xAB)},
        // Periodic blocks link their positions in many short cycles.
        {"a repeating pattern", Repeat("norix setup ", 150000)},
        {"several blocks", TextLike(350000)},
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
    Bytes stream = FromBzip2("-9", Incompressible(400000));
    ASSERT_EQ(stream[3], '9');
    stream[3] = '1';
    EXPECT_EQ(Decode(stream).result, CodecDataError);
}

// One byte of input and one byte of output space per call must give the
// same bytes and the same result as one call over everything.
TEST(DecoderInterop, ByteAtATimeMatchesOneCall) {
    BlockSpec badCrc = BlockOf(TextLike(3000));
    badCrc.crc ^= 1;
    const struct {
        const char* name;
        Bytes stream;
    } cases[] = {
        {"bzip2 -1, two blocks", FromBzip2("-1", TextLike(110000))},
        {"bzip2 -9 runs", FromBzip2("-9", Runs(30000))},
        {"randomised blocks", BuildStream({BlockOf(Incompressible(2500), true), BlockOf(Runs(3000), true)})},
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

// Input windows of about a group of symbols: the decoder's fast path over
// whole groups starts and stops at every offset of a window, and must take
// exactly the bytes one call over everything takes, reading none past a
// window. Groups of 20-bit codes are the longest there are.
TEST(DecoderInterop, WindowsAboutAGroupLongMatchOneCall) {
    BlockSpec longCodes = BlockOf(TextLike(4000));
    const std::set<std::uint8_t> used(longCodes.blockBytes.begin(), longCodes.blockBytes.end());
    longCodes.codeLengths.assign(used.size() + 2, format::kMaxCodeLength);
    const struct {
        const char* name;
        Bytes stream;
    } cases[] = {
        {"bzip2 -1", FromBzip2("-1", Concat({TextLike(20000), BinaryLike(20000)}))},
        {"20-bit codes", BuildStream({longCodes})},
    };
    for (const auto& c : cases) {
        const DecodeRun whole = Decode(c.stream);
        ASSERT_EQ(whole.result, CodecStreamEnd) << c.name;
        for (std::size_t chunk = 100; chunk <= 200; ++chunk) {
            SCOPED_TRACE(std::string(c.name) + ", windows of " + std::to_string(chunk));
            const DecodeRun cut = Decode(c.stream, chunk, 4096);
            EXPECT_EQ(cut.result, whole.result);
            EXPECT_TRUE(cut.output == whole.output);
            EXPECT_EQ(cut.totalIn, whole.totalIn);
        }
    }
}

}  // namespace
}  // namespace norix::testing
