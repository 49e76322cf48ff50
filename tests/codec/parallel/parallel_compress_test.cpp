// The whole-file compressor on several threads writes the one-thread stream,
// byte for byte, wherever the blocks are cut.
#include <gtest/gtest.h>

#include "codec/exports/codec_file.h"
#include "tests/support/codec_roundtrip.h"
#include "tests/support/temp_folder.h"

namespace norix::testing {
namespace {

using namespace norix::codec;

// Compresses `input` from a file with `threads` threads; *code gets the result.
Bytes CompressWithThreads(const TempFolder& folder, const Bytes& input, int threads, int* code) {
    WriteFileBytes(folder / "in", input);
    std::FILE* source = std::fopen((folder / "in").c_str(), "rb");
    std::FILE* destination = std::fopen((folder / "out").c_str(), "wb");
    EXPECT_NE(source, nullptr);
    EXPECT_NE(destination, nullptr);
    *code = CompressFileStreamParallel(source, destination, threads);
    if (source != nullptr) std::fclose(source);
    if (destination != nullptr) std::fclose(destination);
    return ReadFileBytes(folder / "out");
}

// The first block closes at 99,981 bytes after the run-length stage.
constexpr std::size_t kFillLimit = 100000 - 19;

TEST(ParallelCompress, WritesTheOneThreadStream) {
    Bytes spanning = TextLike(kFillLimit - 3);
    spanning.insert(spanning.end(), 600, 'z');  // a run across the block boundary
    spanning.insert(spanning.end(), 5000, 'q');
    const struct {
        const char* name;
        Bytes input;
    } cases[] = {
        {"empty", {}},
        {"one byte", {'x'}},
        {"exactly one full block", TextLike(kFillLimit)},
        {"one full block and one byte", TextLike(kFillLimit + 1)},
        {"a run across the block boundary", spanning},
        {"text, eleven blocks", TextLike(1050000, 3)},
        {"binary, five blocks", BinaryLike(450000, 4)},
        {"randomised blocks", Repeat("ab", 350000)},
        {"incompressible, three blocks", Incompressible(250000, 5)},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int code = -99;
        const Bytes one = CompressWithThreads(folder, c.input, 1, &code);
        ASSERT_EQ(code, CodecOk);
        int rc = 0;
        EXPECT_EQ(Decompress(one, &rc), c.input);
        for (const int threads : {2, 3, 4}) {
            SCOPED_TRACE(threads);
            EXPECT_EQ(CompressWithThreads(folder, c.input, threads, &code), one);
            EXPECT_EQ(code, CodecOk);
        }
    }
}

TEST(ParallelCompress, ClosesBothFilesOnSuccess) {
    TempFolder folder;
    WriteFileBytes(folder / "in", TextLike(300000));
    std::FILE* source = std::fopen((folder / "in").c_str(), "rb");
    std::FILE* destination = std::fopen((folder / "out").c_str(), "wb");
    ASSERT_EQ(CompressFileStreamParallel(source, destination, 2), CodecOk);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(destination, nullptr);
}

}  // namespace
}  // namespace norix::testing
