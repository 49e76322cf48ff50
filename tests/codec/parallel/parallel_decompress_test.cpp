// The two-thread whole-file decompressor against the one-thread one: the same
// output, byte for byte, the same result and the same code, also for damaged,
// cut and trailing input.
#include <gtest/gtest.h>

#include "codec/exports/codec_file.h"
#include "tests/support/codec_roundtrip.h"
#include "tests/support/temp_folder.h"

namespace norix::testing {
namespace {

using namespace norix::codec;

struct Outcome {
    bool ok;
    int code;
    Bytes output;
};

Outcome DecompressWithThreads(const TempFolder& folder, const Bytes& file, int threads) {
    WriteFileBytes(folder / "in", file);
    std::FILE* source = std::fopen((folder / "in").c_str(), "rb");
    std::FILE* destination = std::fopen((folder / "out").c_str(), "wb");
    EXPECT_NE(source, nullptr);
    EXPECT_NE(destination, nullptr);
    Outcome outcome{};
    outcome.code = 99;
    outcome.ok = DecompressFileStreamParallel(source, destination, threads, &outcome.code);
    if (source != nullptr) std::fclose(source);
    if (destination != nullptr) std::fclose(destination);
    outcome.output = ReadFileBytes(folder / "out");
    return outcome;
}

// Flips one bit `at` bytes into the stream.
Bytes Damaged(Bytes stream, std::size_t at) {
    stream.at(at) ^= 0x10;
    return stream;
}

TEST(ParallelDecompress, MatchesTheOneThreadDecoder) {
    const Bytes text = Compress(TextLike(1234567, 7));  // thirteen blocks
    const Bytes binary = Compress(BinaryLike(333333, 8));
    const Bytes one = Compress(TextLike(5000, 9));
    const Bytes empty = Compress({});
    // Data holding the block signature and the end marker by chance.
    Bytes signatures = TextLike(150000, 10);
    const Bytes planted = {'N', 'X', 'Q', 'D', 'V', 'U', 0x17, 0x72, 0x45, 0x38, 0x50, 0x90};
    for (std::size_t at = 0; at + planted.size() < signatures.size(); at += 9973)
        std::copy(planted.begin(), planted.end(), signatures.begin() + static_cast<long>(at));
    const Bytes randomised = Compress(Repeat("ab", 250000));

    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"thirteen blocks", text},
        {"binary", binary},
        {"one small block", one},
        {"empty stream", empty},
        {"empty file", {}},
        {"streams in a row", Concat({one, text, empty, binary})},
        {"trailing zeros", Concat({text, Bytes(100, 0)})},
        {"trailing N", Concat({one, Bytes{'N'}})},
        {"trailing NXQ", Concat({one, Bytes{'N', 'X', 'Q'}})},
        {"signatures inside the data", Compress(signatures)},
        {"randomised blocks", randomised},
        {"damaged first block", Damaged(text, 40)},
        {"damaged block in the middle", Damaged(text, text.size() / 2)},
        {"damaged last block", Damaged(text, text.size() - 30)},
        {"damaged combined CRC", Damaged(text, text.size() - 2)},
        {"damaged second stream", Concat({one, Damaged(binary, binary.size() / 3)})},
        {"not a stream", Bytes{'B', 'Z', 'h', '1', 0, 0, 0}},
        {"cut in the middle", Bytes(text.begin(), text.begin() + static_cast<long>(text.size() / 2))},
        {"cut before the end", Bytes(text.begin(), text.end() - 3)},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome sequential = DecompressWithThreads(folder, c.file, 1);
        const Outcome parallel = DecompressWithThreads(folder, c.file, 2);
        EXPECT_EQ(parallel.ok, sequential.ok);
        EXPECT_EQ(parallel.code, sequential.code);
        EXPECT_EQ(parallel.output.size(), sequential.output.size());
        EXPECT_TRUE(parallel.output == sequential.output);
    }
}

// Cut at many places, the output kept before the failure is the same piece by piece.
TEST(ParallelDecompress, CutAnywhereKeepsTheSameOutput) {
    const Bytes stream = Compress(BinaryLike(420000, 11));
    TempFolder folder;
    for (std::size_t cut = 1; cut < stream.size(); cut += stream.size() / 37 + 1) {
        SCOPED_TRACE(cut);
        const Bytes file(stream.begin(), stream.begin() + static_cast<long>(cut));
        const Outcome sequential = DecompressWithThreads(folder, file, 1);
        const Outcome parallel = DecompressWithThreads(folder, file, 2);
        EXPECT_EQ(parallel.code, sequential.code);
        EXPECT_TRUE(parallel.output == sequential.output);
    }
}

// Damage right behind every block boundary, where a full piece of output may
// or may not have been handed back when the next block fails.
TEST(ParallelDecompress, DamageAtEachBlockStartKeepsTheSameOutput) {
    const Bytes stream = Compress(TextLike(800000, 12));
    TempFolder folder;
    for (std::size_t at = 20; at < stream.size(); at += 997) {
        SCOPED_TRACE(at);
        const Bytes file = Damaged(stream, at);
        const Outcome sequential = DecompressWithThreads(folder, file, 1);
        const Outcome parallel = DecompressWithThreads(folder, file, 2);
        EXPECT_EQ(parallel.code, sequential.code);
        EXPECT_TRUE(parallel.output == sequential.output);
    }
}

}  // namespace
}  // namespace norix::testing

namespace norix::testing {
namespace {

// Bit offset of the n-th (0-based) block signature in a stream; 0 if none.
std::size_t BlockSignatureBit(const Bytes& stream, int n) {
    const std::uint64_t signature = 0x4E5851445655ull;  // "NXQDVU"
    std::uint64_t window = 0;
    for (std::size_t bit = 0; bit < stream.size() * 8; ++bit) {
        window = ((window << 1) | ((stream[bit / 8] >> (7 - bit % 8)) & 1)) & 0xFFFFFFFFFFFFull;
        if (bit >= 47 && window == signature && n-- == 0) return bit - 47;
    }
    return 0;
}

// A first block that decodes to exactly 100,000 bytes (twenty pieces of
// output) and a second block whose signature is damaged. The one-thread
// loop writes the twentieth piece only if it had to read more input between
// the two; where the reads fall is moved by a stream in front of varying size.
TEST(ParallelDecompress, FullPieceAtABlockEndBeforeADamagedBlock) {
    Bytes data;
    for (std::size_t i = 0; i < 99976; ++i) data.push_back(static_cast<std::uint8_t>((i * 37 + i / 1000) % 200 + 'A'));
    data.insert(data.end(), 24, 'z');  // five bytes after the run-length stage
    const Bytes rest = TextLike(30000, 13);
    data.insert(data.end(), rest.begin(), rest.end());
    Bytes stream = Compress(data);
    const std::size_t second = BlockSignatureBit(stream, 1);
    ASSERT_GT(second, 0u);
    stream[(second + 20) / 8] ^= static_cast<std::uint8_t>(0x80 >> ((second + 20) % 8));

    TempFolder folder;
    bool sawWritten = false, sawDropped = false;
    const std::size_t damagedByte = (second + 20) / 8;
    for (std::size_t front = 1; front < 6000 && !(sawWritten && sawDropped); ++front) {
        const Bytes first = Compress(Incompressible(front, 14));
        // Only fronts that put a read boundary a few bytes either side of
        // the second block's start are worth the decoding.
        const std::size_t boundary = (first.size() + damagedByte) % 5000;
        if (boundary > 8 && boundary < 4995) continue;
        SCOPED_TRACE(front);
        const Bytes file = Concat({first, stream});
        const Outcome sequential = DecompressWithThreads(folder, file, 1);
        const Outcome parallel = DecompressWithThreads(folder, file, 2);
        EXPECT_EQ(sequential.code, CodecDataError);
        EXPECT_EQ(parallel.code, sequential.code);
        EXPECT_TRUE(parallel.output == sequential.output);
        const std::size_t fromSecond = sequential.output.size() - front;
        if (fromSecond == 100000) sawWritten = true;
        if (fromSecond == 95000) sawDropped = true;
    }
    EXPECT_TRUE(sawWritten);
    EXPECT_TRUE(sawDropped);
}

}  // namespace
}  // namespace norix::testing
