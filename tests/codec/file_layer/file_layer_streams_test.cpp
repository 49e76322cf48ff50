/*
 * Runs the reader and writer handles and the whole-file loops on input they must accept. A reader
 * stops at the end of one stream; what it had already read beyond that is fetched as leftover and
 * given to the next reader on the same FILE, so streams in a row can be read one by one. Results
 * are compared with the original data and with what Compress returns, so a byte added or lost on
 * the way through a file shows up.
 */
#include <gtest/gtest.h>

#include "codec/exports/codec_file.h"
#include "tests/support/codec_roundtrip.h"
#include "tests/support/temp_folder.h"

namespace norix::testing {
namespace {

using namespace norix::codec;

// Reads one stream through a reader in small pieces; returns its bytes and
// leaves the handle at the stream's end.
Bytes ReadOneStream(CodecFile* reader) {
    Bytes out;
    // 777 divides neither test length, so the last piece is a short one: 12345 bytes are 15 full
    // pieces and 690 bytes.
    unsigned char piece[777];
    int error = CodecOk;
    while (error == CodecOk) {
        const int count = CodecFileRead(&error, reader, piece, sizeof piece);
        // The piece is appended before the loop looks at the code, so bytes delivered together
        // with CodecStreamEnd are kept.
        out.insert(out.end(), piece, piece + count);
    }
    EXPECT_EQ(error, CodecStreamEnd);
    return out;
}

TEST(FileLayerStreams, EachReaderHandsTheBytesBeyondItsStreamToTheNext) {
    TempFolder folder;
    // The first stream is longer than one 5000-byte read, so the boundary falls inside a read.
    const Bytes first = Incompressible(12345);
    const Bytes second = TextLike(3000);
    const Bytes firstStream = Compress(first);
    const Bytes secondStream = Compress(second);
    const Bytes tail = {'t', 'a', 'i', 'l'};
    const Bytes file = Concat({firstStream, secondStream, tail});
    WriteFileBytes(folder / "streams", file);
    std::FILE* source = std::fopen((folder / "streams").c_str(), "rb");
    ASSERT_NE(source, nullptr);

    int error = 99;
    CodecFile* reader = CodecFileReadOpen(&error, source, nullptr, 0);
    EXPECT_EQ(ReadOneStream(reader), first);
    const void* leftover = nullptr;
    int count = 0;
    CodecFileReadGetLeftover(&error, reader, &leftover, &count);
    ASSERT_EQ(error, CodecOk);
    ASSERT_GT(count, 0);
    ASSERT_LE(count, kFileBufferSize);
    // The reader hands out a pointer, not a copy, and the bytes may not outlive it, so they are
    // copied before the close below.
    const Bytes carried(static_cast<const unsigned char*>(leftover), static_cast<const unsigned char*>(leftover) + count);
    // Only the carried length is compared: the leftover ends where the last read ended, which may
    // be inside the second stream.
    EXPECT_TRUE(std::equal(carried.begin(), carried.end(), file.begin() + static_cast<long>(firstStream.size())))
        << "the leftover bytes are the ones right after the first stream";
    CodecFileReadClose(&error, reader);

    // The FILE already stands behind the carried bytes. Without them the second reader would miss
    // the start of its stream.
    reader = CodecFileReadOpen(&error, source, carried.data(), count);
    EXPECT_EQ(ReadOneStream(reader), second);
    CodecFileReadGetLeftover(&error, reader, &leftover, &count);
    ASSERT_EQ(error, CodecOk);
    EXPECT_EQ(Bytes(static_cast<const unsigned char*>(leftover), static_cast<const unsigned char*>(leftover) + count), tail);
    CodecFileReadClose(&error, reader);
    std::fclose(source);
}

TEST(FileLayerStreams, WriterProducesTheEncodersStreamAndItsTotals) {
    TempFolder folder;
    const Bytes data = TextLike(23456);
    std::FILE* destination = std::fopen((folder / "out").c_str(), "wb");
    int error = 99;
    CodecFile* writer = CodecFileWriteOpen(&error, destination, 1, 30);
    // 23 pieces of 1000 bytes and one of 456: the stream must not depend on how the input is cut
    // into writes.
    for (std::size_t at = 0; at < data.size(); at += 1000) {
        CodecFileWrite(&error, writer, data.data() + at, static_cast<int>(std::min<std::size_t>(1000, data.size() - at)));
        ASSERT_EQ(error, CodecOk);
    }
    std::uint32_t totalIn = 0, totalOut = 0;
    CodecFileWriteClose(&error, writer, false, &totalIn, &totalOut);
    ASSERT_EQ(error, CodecOk);
    // Closing the writer leaves the FILE open. It is closed before the file is read back, so that
    // nothing stays in its stdio buffer.
    std::fclose(destination);
    const Bytes expected = Compress(data);
    EXPECT_EQ(ReadFileBytes(folder / "out"), expected);
    EXPECT_EQ(totalIn, data.size());
    EXPECT_EQ(totalOut, expected.size());
}

// The whole-file loops close both files on success and null the pointers.
TEST(FileLayerStreams, CompressFileStreamThenDecompressFileStreamRoundTrip) {
    TempFolder folder;
    // 170,000 bytes need more than one block of about 100,000, so the loops also cross a block
    // boundary.
    const Bytes data = Concat({TextLike(150000), Incompressible(20000)});
    WriteFileBytes(folder / "in", data);
    std::FILE* source = std::fopen((folder / "in").c_str(), "rb");
    std::FILE* destination = std::fopen((folder / "in.nzip").c_str(), "wb");
    EXPECT_EQ(CompressFileStream(source, destination), CodecOk);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(destination, nullptr);
    EXPECT_EQ(ReadFileBytes(folder / "in.nzip"), Compress(data));

    source = std::fopen((folder / "in.nzip").c_str(), "rb");
    destination = std::fopen((folder / "back").c_str(), "wb");
    int error = 99;
    EXPECT_TRUE(DecompressFileStream(source, destination, &error));
    EXPECT_EQ(error, CodecOk);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(destination, nullptr);
    EXPECT_EQ(ReadFileBytes(folder / "back"), data);
}

// Bytes after the last stream that are not a stream end the input like its
// end would: the output must be complete on disk once the call returns, with
// both files closed.
TEST(FileLayerStreams, TrailingBytesAfterTheLastStreamFinishNormally) {
    TempFolder folder;
    const Bytes data = TextLike(2000);  // well inside one stdio buffer
    WriteFileBytes(folder / "in.nzip", Concat({Compress(data), Compress(data), Bytes(64, 0)}));
    std::FILE* source = std::fopen((folder / "in.nzip").c_str(), "rb");
    std::FILE* destination = std::fopen((folder / "out").c_str(), "wb");
    int error = 99;
    EXPECT_TRUE(DecompressFileStream(source, destination, &error));
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(destination, nullptr);
    EXPECT_EQ(ReadFileBytes(folder / "out"), Concat({data, data}));
    // Still set only if an expectation above failed; closing here keeps a failing test from
    // leaking the FILE.
    if (source != nullptr) std::fclose(source);
    if (destination != nullptr) std::fclose(destination);
}

}  // namespace
}  // namespace norix::testing
