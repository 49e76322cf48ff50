// The whole-file compressor on several threads writes the one-thread stream,
// byte for byte, wherever the blocks are cut, and fails as it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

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
        // 16 threads: more workers than most of these streams have blocks.
        for (const int threads : {2, 3, 4, 16}) {
            SCOPED_TRACE(threads);
            EXPECT_EQ(CompressWithThreads(folder, c.input, threads, &code), one);
            EXPECT_EQ(code, CodecOk);
        }
    }
}

// A file over memory that fails once `limit` bytes have passed: a source that
// stops being readable, or a disk that fills up, in the middle of a stream.
struct FailingFile {
    const Bytes* input = nullptr;
    Bytes output;
    std::size_t passed = 0;
    std::size_t limit = 0;

    static ssize_t Read(void* cookie, char* buffer, std::size_t size) {
        auto* f = static_cast<FailingFile*>(cookie);
        if (f->passed >= f->limit) return -1;
        const std::size_t count = std::min({size, f->limit - f->passed, f->input->size() - f->passed});
        std::memcpy(buffer, f->input->data() + f->passed, count);
        f->passed += count;
        return static_cast<ssize_t>(count);
    }
    static ssize_t Write(void* cookie, const char* bytes, std::size_t size) {
        auto* f = static_cast<FailingFile*>(cookie);
        if (f->passed + size > f->limit) return -1;
        f->output.insert(f->output.end(), bytes, bytes + size);
        f->passed += size;
        return static_cast<ssize_t>(size);
    }
};

// The code of a whole-file compression whose source fails after `readLimit`
// bytes or whose destination fails after `writeLimit` bytes.
int CompressFailing(const Bytes& input, std::size_t readLimit, std::size_t writeLimit, int threads) {
    FailingFile in;
    in.input = &input;
    in.limit = readLimit;
    FailingFile out;
    out.limit = writeLimit;
    std::FILE* source = fopencookie(&in, "rb", {FailingFile::Read, nullptr, nullptr, nullptr});
    std::FILE* destination = fopencookie(&out, "wb", {nullptr, FailingFile::Write, nullptr, nullptr});
    EXPECT_NE(source, nullptr);
    EXPECT_NE(destination, nullptr);
    const int code = CompressFileStreamParallel(source, destination, threads);
    if (source != nullptr) std::fclose(source);
    if (destination != nullptr) std::fclose(destination);
    return code;
}

// A failure in the middle of a stream stops the workers and gives the code
// the one-thread loop gives.
TEST(ParallelCompress, FailsAsTheOneThreadLoopFails) {
    const Bytes input = TextLike(1500000, 7);  // 16 blocks
    const std::size_t all = ~std::size_t{0};
    int wholeCode = -99;
    TempFolder folder;
    const std::size_t streamSize = CompressWithThreads(folder, input, 1, &wholeCode).size();
    ASSERT_EQ(wholeCode, CodecOk);
    const struct {
        const char* name;
        std::size_t readLimit, writeLimit;
    } cases[] = {
        {"source unreadable after three blocks", 300000, all},
        {"source unreadable before the first byte", 0, all},
        {"disk full after the first blocks", all, 20000},
        {"disk full at the stream's last byte", all, streamSize - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(CompressFailing(input, c.readLimit, c.writeLimit, 1), CodecIoError);
        for (const int threads : {2, 4}) {
            SCOPED_TRACE(threads);
            EXPECT_EQ(CompressFailing(input, c.readLimit, c.writeLimit, threads), CodecIoError);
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
