// The decoder of single blocks that the parallel decompressor runs on its
// threads: it keeps its positions in less memory than the one-stream decoder
// and must give the same bytes. Each block of a stream is decoded on its own,
// following the chain from the first block to the end marker, and the outputs
// put together must be the data compressed. A failure here would otherwise
// hide behind the decompressor's fallback to the one-thread loop.
#include <gtest/gtest.h>

#include <string>

#include "codec/stream/bit_reader.h"
#include "codec/parallel/detached_block_decoder.h"
#include "codec/stream/stream_framing.h"
#include "tests/support/codec_roundtrip.h"

namespace norix::testing {
namespace {

using namespace norix::codec;

constexpr std::uint64_t kStreamHeaderBits = 32;

// The block at `startBit` of a stream, with an output area for it.
struct BlockJob {
    BlockInput input;
    Bytes area;
    DecodedBlock block;
};

BlockJob JobAt(const Bytes& stream, std::uint64_t startBit) {
    BlockJob job;
    job.input.base = startBit / 8;
    job.input.bytes = stream.data() + job.input.base;
    job.input.count = stream.size() - job.input.base;
    job.input.startBit = startBit;
    job.input.blockSize = ReadStreamHeader(stream.data());
    job.area.resize(BlockOutputRoom(job.input.blockSize));
    return job;
}

BlockDecodeStatus Decode(DetachedBlockDecoder& decoder, BlockJob& job) {
    return decoder.Decode(job.input, job.area.data(), job.block);
}

// What a decoded block puts out.
Bytes OutputOf(const BlockJob& job) {
    Bytes bytes(static_cast<std::size_t>(job.block.expandedSize));
    DecodedBlockReader(job.area.data(), job.block).Read(bytes.data(), bytes.size());
    return bytes;
}

// The outputs of the stream's blocks, decoded one by one with one decoder;
// every block must decode with its CRC matching.
Bytes DecodeBlockByBlock(const Bytes& stream) {
    DetachedBlockDecoder decoder;
    Bytes output;
    std::uint64_t bit = kStreamHeaderBits;
    while (PeekBits(stream.data(), bit, kMarkBits) == kBlockSignaturePattern) {
        BlockJob job = JobAt(stream, bit);
        const BlockDecodeStatus status = Decode(decoder, job);
        EXPECT_EQ(status, BlockDecodeStatus::Done) << "block at bit " << bit << ", code " << job.block.failure;
        if (status != BlockDecodeStatus::Done) return output;
        const Bytes block = OutputOf(job);
        output.insert(output.end(), block.begin(), block.end());
        bit = job.block.endBit;
    }
    EXPECT_EQ(PeekBits(stream.data(), bit, kMarkBits), kEndOfStreamPattern);
    return output;
}

// Text with every byte value planted once in each stretch of 20,000 bytes:
// in a block's sorted order most values then take one or two positions, so
// several value changes fall within a few positions of one another.
Bytes RareValues(std::size_t size, std::uint32_t seed) {
    Bytes bytes = TextLike(size, seed);
    for (std::size_t stretch = 0; stretch + 20000 <= size; stretch += 20000)
        for (std::size_t value = 0; value < 256; ++value)
            bytes[stretch + (value * 7919 + stretch / 3) % 20000] = static_cast<std::uint8_t>(value);
    return bytes;
}

TEST(BlockDecoder, GivesTheBytesOfEveryBlock) {
    const struct {
        const char* name;
        Bytes data;
        int blockSize;
    } cases[] = {
        {"text", TextLike(350000, 1), 1},
        {"binary", BinaryLike(250000, 2), 1},
        {"rare byte values", RareValues(240000, 3), 1},
        {"a short last block under the walk's lanes", TextLike(110000, 4), 1},
        {"a repeating pattern", Repeat("ab", 250000), 1},
        {"one long run", Bytes(300000, 0xAB), 1},
        {"noise", Incompressible(220000, 5), 1},
        // Positions beyond 2^16 and up to 2^19 use every bit of a narrow link.
        {"block size 5", BinaryLike(1100000, 6), 5},
        {"block size 6 and up keep wide links", TextLike(700000, 7), 6},
        {"block size 9", BinaryLike(950000, 8), 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stream = Compress(c.data, c.blockSize);
        EXPECT_TRUE(DecodeBlockByBlock(stream) == c.data);
    }
}

// The same decoder, reused after a block that fails its CRC, still decodes
// the next block right: a failed walk leaves nothing behind.
TEST(BlockDecoder, FailsADamagedBlockAndDecodesTheNext) {
    const Bytes data = TextLike(250000, 9);
    const Bytes stream = Compress(data);
    DetachedBlockDecoder decoder;
    BlockJob first = JobAt(stream, kStreamHeaderBits);
    ASSERT_EQ(Decode(decoder, first), BlockDecodeStatus::Done);

    Bytes damaged = stream;
    damaged[(kStreamHeaderBits + first.block.endBit) / 16] ^= 0x20;  // inside the first block's symbols
    BlockJob broken = JobAt(damaged, kStreamHeaderBits);
    EXPECT_EQ(Decode(decoder, broken), BlockDecodeStatus::Failed);
    EXPECT_EQ(broken.block.failure, CodecDataError);

    BlockJob second = JobAt(stream, first.block.endBit);
    ASSERT_EQ(Decode(decoder, second), BlockDecodeStatus::Done);
    const Bytes output = OutputOf(second);
    const auto from = static_cast<long>(first.block.expandedSize);
    EXPECT_GT(output.size(), 90000u);
    EXPECT_TRUE(output == Bytes(data.begin() + from, data.begin() + from + static_cast<long>(output.size())));
}

}  // namespace
}  // namespace norix::testing
