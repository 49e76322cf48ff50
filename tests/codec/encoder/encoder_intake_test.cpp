// The first run-length stage, seen through the block it fills, and the block
// boundary at the fill limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "codec/stream/block_intake.h"
#include "codec/stream/codec_stream.h"
#include "codec/stream/crc.h"
#include "codec/stream/format_constants.h"
#include "tests/codec/encoder/encoder_test_helpers.h"
#include "tests/support/bzip2_peer.h"

namespace norix::testing {
namespace {

using namespace norix::codec;

class Intake : public ::testing::Test {
protected:
    void SetUp() override { intake_.StartBlock(block_.data()); }

    Bytes BlockAfter(const Bytes& input) {
        EXPECT_EQ(intake_.Append(input.data(), static_cast<std::uint32_t>(input.size())), input.size());
        intake_.FlushRun();
        return Bytes(intake_.Bytes(), intake_.Bytes() + intake_.Length());
    }

    Bytes block_ = Bytes(format::kBlockSizeUnit + format::kOvershoot);
    BlockIntake intake_{format::kBlockSizeUnit};
};

Bytes Repeated(std::uint8_t byte, std::size_t count) { return Bytes(count, byte); }

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::uint32_t BlockCrcOf(const Bytes& bytes) {
    std::uint32_t crc = kCrcStart;
    for (std::uint8_t b : bytes) crc = CrcUpdate(crc, b);
    return ~crc;
}

std::uint32_t ReadBigEndian32(const Bytes& bytes, std::size_t at) {
    return std::uint32_t{bytes.at(at)} << 24 | std::uint32_t{bytes.at(at + 1)} << 16 |
           std::uint32_t{bytes.at(at + 2)} << 8 | bytes.at(at + 3);
}

TEST_F(Intake, RunsBecomeFourBytesAndACount) {
    struct Case {
        const char* name;
        Bytes input;
        Bytes block;
    };
    const std::uint8_t a = 'a';
    const Case cases[] = {
        {"three stay as they are", Concat({Repeated(a, 3), {'b'}}), {a, a, a, 'b'}},
        {"four get a count of 0", Repeated(a, 4), {a, a, a, a, 0}},
        {"255 is the longest run", Repeated(a, 255), {a, a, a, a, 251}},
        {"256 starts a new run", Repeated(a, 256), {a, a, a, a, 251, a}},
        {"a run after a run", Concat({Repeated(a, 5), Repeated('b', 2)}), {a, a, a, a, 1, 'b', 'b'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        intake_.StartBlock(block_.data());
        EXPECT_EQ(BlockAfter(c.input), c.block);
        EXPECT_EQ(intake_.Crc(), BlockCrcOf(c.input));
        for (std::uint8_t v : c.block) EXPECT_TRUE(intake_.Used()[v]) << int{v};
        EXPECT_FALSE(intake_.Used()[std::uint8_t{'z'}]);
    }
}

// The block CRC is taken over each stretch of input as a whole; however the
// input is cut into stretches, it covers the bytes closed so far, in order.
TEST_F(Intake, BlockCrcDoesNotDependOnHowTheInputIsCut) {
    Bytes input;
    for (int i = 0; i < 3000; ++i) {
        const auto byte = static_cast<std::uint8_t>((i * 7919) % 13);
        const std::size_t run = (i % 17 == 0) ? 300 : (i % 5 == 0) ? 4 : (i % 3 == 0) ? 2 : 1;
        input.insert(input.end(), run, byte);
    }
    const Bytes expected = BlockAfter(input);
    const std::uint32_t expectedCrc = intake_.Crc();
    for (std::size_t piece : {1u, 2u, 7u, 64u, 255u, 256u, 1000u}) {
        SCOPED_TRACE(piece);
        intake_.StartBlock(block_.data());
        for (std::size_t at = 0; at < input.size(); at += piece) {
            const auto count = static_cast<std::uint32_t>(std::min(piece, input.size() - at));
            ASSERT_EQ(intake_.Append(input.data() + at, count), count);
        }
        intake_.FlushRun();
        EXPECT_EQ(Bytes(intake_.Bytes(), intake_.Bytes() + intake_.Length()), expected);
        EXPECT_EQ(intake_.Crc(), expectedCrc);
        EXPECT_EQ(intake_.Crc(), BlockCrcOf(input));
    }
}

// A run that reaches past the fill limit is cut: the first block closes with
// the bytes already closed into it, the rest of the run opens the next block.
TEST(FillLimit, RunSpanningTheLimitContinuesInTheNextBlock) {
    constexpr std::size_t kFillLimit = 100000 - 19;
    Bytes lead(kFillLimit - 3);
    for (std::size_t i = 0; i < lead.size(); ++i) lead[i] = static_cast<std::uint8_t>('A' + i % 20);
    const Bytes input = Concat({lead, Repeated('z', 355)});

    const Bytes stream = Compress(input);
    // Header (4 bytes) and block signature (6): the first block CRC is byte-aligned.
    EXPECT_EQ(ReadBigEndian32(stream, 10), BlockCrcOf(Concat({lead, Repeated('z', 255)})));
    int rc = 0;
    EXPECT_EQ(Decompress(stream, &rc), input);
    EXPECT_EQ(rc, CodecStreamEnd);
    if (Bzip2Available()) {
        EXPECT_EQ(RunBzip2("-d", OursToBzip2(stream), &rc), input);
    }
}

}  // namespace
}  // namespace norix::testing
