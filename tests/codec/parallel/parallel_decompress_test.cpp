// The parallel whole-file decompressor against the one-thread one: the same
// output, byte for byte, the same result and the same code, also for damaged,
// cut and trailing input, on several thread counts, and with the sizes made
// small so that every file takes the parallel path and its read window moves
// in small steps.
#include <gtest/gtest.h>

#include <cstring>

#include "codec/exports/codec_file.h"
#include "codec/exports/decompress_file_parallel.h"
#include "codec/parallel/block_start_scan.h"
#include "codec/stream/bit_reader.h"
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

struct ParallelRun {
    const char* name;
    int threads;
    ParallelTuning tuning;
};

const ParallelRun kParallelRuns[] = {
    {"2 threads", 2, {}},
    {"3 threads, every file, reads of 97 bytes", 3, {0, 97}},
    {"8 threads, every file, reads of 4 KB", 8, {0, 4096}},
};
// For the loops over many damaged files: the default and the smallest steps.
const ParallelRun kLoopRuns[] = {kParallelRuns[0], kParallelRuns[1]};

// `skip` bytes in front of the file are passed over before the decompressor
// gets it: it starts where the source stands.
Outcome DecompressWithThreads(const TempFolder& folder, const Bytes& file, int threads,
                              const ParallelTuning& tuning = {}, std::size_t skip = 0) {
    WriteFileBytes(folder / "in", Concat({Bytes(skip, 'N'), file}));
    std::FILE* source = std::fopen((folder / "in").c_str(), "rb");
    std::FILE* destination = std::fopen((folder / "out").c_str(), "wb");
    EXPECT_NE(source, nullptr);
    EXPECT_NE(destination, nullptr);
    EXPECT_EQ(std::fseek(source, static_cast<long>(skip), SEEK_SET), 0);
    Outcome outcome{};
    outcome.code = 99;
    outcome.ok = detail::DecompressFileStreamTuned(source, destination, threads, &outcome.code, nullptr, tuning);
    if (source != nullptr) std::fclose(source);
    if (destination != nullptr) std::fclose(destination);
    outcome.output = ReadFileBytes(folder / "out");
    return outcome;
}

// Decompresses `file` on one thread and then on each of `runs`: every run
// ends with the same result and code and has written the same bytes.
// Returns the one-thread outcome.
template <std::size_t N>
Outcome ExpectRunsMatchOneThread(const TempFolder& folder, const Bytes& file, const ParallelRun (&runs)[N]) {
    const Outcome sequential = DecompressWithThreads(folder, file, 1);
    for (const ParallelRun& run : runs) {
        SCOPED_TRACE(run.name);
        const Outcome parallel = DecompressWithThreads(folder, file, run.threads, run.tuning);
        EXPECT_EQ(parallel.ok, sequential.ok);
        EXPECT_EQ(parallel.code, sequential.code);
        EXPECT_EQ(parallel.output.size(), sequential.output.size());
        EXPECT_TRUE(parallel.output == sequential.output);
    }
    return sequential;
}

constexpr std::uint64_t kBlockSignatureBits = 0x4E5851445655ull;  // "NXQDVU"
constexpr std::uint64_t kEndMarkerBits = 0x177245385090ull;

// Bytes of exactly the values whose presence maps, written in every block
// header, spell the 48-bit `pattern`: the range map is its first 16 bits, the
// maps of the first two ranges used are the other 32 (the later ranges hold
// one value each). Every block then carries the pattern by chance. No value
// comes four times in a row: the count byte after four would be a value too.
Bytes SpellingInTheByteMaps(std::uint64_t pattern, std::size_t size, std::uint32_t seed) {
    const auto rangeMap = static_cast<std::uint16_t>(pattern >> 32);
    const std::uint16_t maps[2] = {static_cast<std::uint16_t>(pattern >> 16), static_cast<std::uint16_t>(pattern)};
    std::vector<std::uint8_t> values;
    int used = 0;
    for (int range = 0; range < 16; ++range) {
        if ((rangeMap & (0x8000u >> range)) == 0) continue;
        const std::uint16_t map = used < 2 ? maps[used] : 0x8000;
        ++used;
        for (int bit = 0; bit < 16; ++bit)
            if (map & (0x8000u >> bit)) values.push_back(static_cast<std::uint8_t>(range * 16 + bit));
    }
    const Bytes noise = Incompressible(size, seed);
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = values[noise[i] % values.size()];
        if (i >= 3 && data[i] == data[i - 1] && data[i] == data[i - 2] && data[i] == data[i - 3])
            data[i] = values[(noise[i] + 1) % values.size()];
    }
    return data;
}

// Runs of 20 equal bytes: each block's output is about four times its
// length, far beyond the room a block's output is first given.
Bytes LongRuns(std::size_t runs, std::uint32_t seed) {
    Bytes out;
    for (std::size_t i = 0; i < runs; ++i) {
        seed = seed * 1103515245u + 12345u;
        out.insert(out.end(), 20, static_cast<std::uint8_t>(seed >> 16));
    }
    return out;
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
    const Bytes chanceSignature = Compress(SpellingInTheByteMaps(kBlockSignatureBits, 450000, 15));
    const Bytes chanceEnd = Compress(SpellingInTheByteMaps(kEndMarkerBits, 250000, 16));
    const Bytes large = Compress(BinaryLike(900000, 17), 9);
    const Bytes sizeFive = Compress(TextLike(1100000, 18), 5);

    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"thirteen blocks", text},
        {"binary", binary},
        {"blocks of long runs", Compress(LongRuns(60000, 21))},
        {"one small block", one},
        {"empty stream", empty},
        {"empty file", {}},
        {"streams in a row", Concat({one, text, empty, binary})},
        {"trailing zeros", Concat({text, Bytes(100, 0)})},
        {"trailing N", Concat({one, Bytes{'N'}})},
        {"trailing NXQ", Concat({one, Bytes{'N', 'X', 'Q'}})},
        {"signatures inside the data", Compress(signatures)},
        {"randomised blocks", randomised},
        {"block signature by chance in every block header", chanceSignature},
        {"end marker by chance in every block header", chanceEnd},
        {"block size 9", large},
        {"block size 5, three blocks", sizeFive},
        {"streams of different block sizes in a row", Concat({sizeFive, chanceSignature, large, text})},
        {"block signature by chance, damaged", Damaged(chanceSignature, chanceSignature.size() / 2)},
        {"damaged block in the middle of a later stream", Concat({text, binary, Damaged(text, text.size() / 3)})},
        {"damaged last block of a later stream", Concat({binary, Damaged(text, text.size() - 40)})},
        {"streams in a row, then garbage", Concat({text, binary, Incompressible(70000, 19)})},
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
        ExpectRunsMatchOneThread(folder, c.file, kParallelRuns);
    }
}

// The parallel path starts where the caller left the source, as the one-thread
// loop does, also when it hands a damaged stream back to that loop.
TEST(ParallelDecompress, StartsWhereTheSourceStands) {
    const Bytes text = Compress(TextLike(700000, 20));
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"whole", text},
        {"damaged", Damaged(text, text.size() / 2)},
        {"streams in a row, then trailing bytes", Concat({text, text, Bytes(7, 0)})},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        for (std::size_t skip : {1u, 4999u, 5000u, 12345u}) {
            SCOPED_TRACE(std::string(c.name) + ", skipping " + std::to_string(skip));
            const Outcome sequential = DecompressWithThreads(folder, c.file, 1, {}, skip);
            const Outcome parallel = DecompressWithThreads(folder, c.file, 3, {0, 1000}, skip);
            EXPECT_EQ(parallel.code, sequential.code);
            EXPECT_TRUE(parallel.output == sequential.output);
        }
    }
    EXPECT_EQ(DecompressWithThreads(folder, text, 2, {0, 1000}, 4999).output, TextLike(700000, 20));
}

// Every block of the fixtures above really carries the pattern by chance,
// 105 bits after its start (in its byte maps), at no byte boundary.
TEST(ParallelDecompress, FixturesCarryThePatternInsideTheirBlocks) {
    const struct {
        std::uint64_t pattern;
        MarkKind kind;
    } cases[] = {{kBlockSignatureBits, MarkKind::Block}, {kEndMarkerBits, MarkKind::StreamEnd}};
    for (const auto& c : cases) {
        const Bytes stream = Compress(SpellingInTheByteMaps(c.pattern, 250000, 21));
        std::vector<BlockMark> marks;
        ScanBlockMarks(stream.data(), stream.size(), 0, 0, 0, marks);
        const std::uint64_t firstBlock = 32;
        EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [&](const BlockMark& mark) {
            return mark.bit == firstBlock + 105 && mark.kind == c.kind;
        }));
    }
}

// The scanner finds a mark at every bit offset, also when a scan ends in the
// middle of it and the next one resumes where the first said.
TEST(BlockMarkScan, FindsMarksAtEveryBitOffsetAcrossScans) {
    const std::size_t at = 17;
    for (int offset = 0; offset < 8; ++offset) {
        for (const auto& c : {std::make_pair(kBlockSignatureBits, MarkKind::Block),
                              std::make_pair(kEndMarkerBits, MarkKind::StreamEnd)}) {
            // 1-bits all around the mark: neither pattern can start there.
            Bytes bytes(40, 0);
            const std::size_t first = 8 * at + static_cast<std::size_t>(offset);
            for (std::size_t bit = 0; bit < 8 * bytes.size(); ++bit) {
                const bool one = bit < first || bit >= first + 48 ? true : ((c.first >> (47 - (bit - first))) & 1) != 0;
                if (one) bytes[bit / 8] = static_cast<std::uint8_t>(bytes[bit / 8] | (0x80 >> (bit % 8)));
            }
            for (std::size_t split : {std::size_t{18}, std::size_t{20}, std::size_t{23}, std::size_t{40}}) {
                SCOPED_TRACE(std::to_string(offset) + " split " + std::to_string(split));
                std::vector<BlockMark> marks;
                const std::size_t next = ScanBlockMarks(bytes.data(), split, 0, 1000, 0, marks);
                ScanBlockMarks(bytes.data(), bytes.size(), next, 1000, 0, marks);
                ASSERT_EQ(marks.size(), 1u);
                EXPECT_EQ(marks[0].bit, 8 * (1000 + at) + static_cast<std::uint64_t>(offset));
                EXPECT_EQ(marks[0].kind, c.second);
                EXPECT_EQ(PeekBits(bytes.data(), first, kMarkBits), c.first);
            }
        }
    }
}

// Cut at many places, the output kept before the failure is the same piece by piece.
TEST(ParallelDecompress, CutAnywhereKeepsTheSameOutput) {
    const Bytes stream = Compress(BinaryLike(420000, 11));
    TempFolder folder;
    for (std::size_t cut = 1; cut < stream.size(); cut += stream.size() / 37 + 1) {
        SCOPED_TRACE(cut);
        const Bytes file(stream.begin(), stream.begin() + static_cast<long>(cut));
        ExpectRunsMatchOneThread(folder, file, kLoopRuns);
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
        ExpectRunsMatchOneThread(folder, file, kLoopRuns);
    }
}


// Bit offset of the n-th (0-based) block signature in a stream; 0 if none.
std::size_t BlockSignatureBit(const Bytes& stream, int n) {
    std::uint64_t window = 0;
    for (std::size_t bit = 0; bit < stream.size() * 8; ++bit) {
        window = ((window << 1) | ((stream[bit / 8] >> (7 - bit % 8)) & 1)) & 0xFFFFFFFFFFFFull;
        if (bit >= 47 && window == kBlockSignatureBits && n-- == 0) return bit - 47;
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
        const Outcome sequential = ExpectRunsMatchOneThread(folder, file, kLoopRuns);
        EXPECT_EQ(sequential.code, CodecDataError);
        const std::size_t fromSecond = sequential.output.size() - front;
        if (fromSecond == 100000) sawWritten = true;
        if (fromSecond == 95000) sawDropped = true;
    }
    EXPECT_TRUE(sawWritten);
    EXPECT_TRUE(sawDropped);
}

}  // namespace
}  // namespace norix::testing
