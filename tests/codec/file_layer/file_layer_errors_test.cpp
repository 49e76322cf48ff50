/*
 * Drives the reader and writer handles and the whole-file loops into failure and checks the code
 * they report. The failures come from a FILE whose error indicator is set, a device that refuses
 * writes, and damaged or cut input. The tests also fix who owns what: after a failed call the
 * caller still holds its FILE pointers and closes them itself. Error variables start at 99 so that
 * a call that leaves them untouched cannot pass.
 */
#include <gtest/gtest.h>

#include "codec/exports/codec_file.h"
#include "tests/support/codec_roundtrip.h"
#include "tests/support/temp_folder.h"

namespace norix::testing {
namespace {

// A FILE whose error indicator is set: reading from a stream opened for writing only.
std::FILE* OpenWithErrorIndicator(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return nullptr;
    std::fgetc(file);
    // EXPECT, not ASSERT: the fatal macros return without a value, so they compile only in
    // functions returning void.
    EXPECT_NE(std::ferror(file), 0) << "reading a write-only FILE should set its error indicator";
    return file;
}

using namespace norix::codec;

TEST(FileLayerErrors, AFileWithItsErrorIndicatorSetIsRefused) {
    TempFolder folder;
    // The indicator stays set until clearerr, rewind or fclose, so this one FILE serves all the
    // calls below.
    std::FILE* broken = OpenWithErrorIndicator(folder / "broken");
    ASSERT_NE(broken, nullptr);
    WriteFileBytes(folder / "good", TextLike(10));
    std::FILE* good = std::fopen((folder / "good").c_str(), "rb");

    int error = 99;
    EXPECT_EQ(CodecFileWriteOpen(&error, broken, 1, 30), nullptr);
    EXPECT_EQ(error, CodecIoError);
    EXPECT_EQ(CodecFileReadOpen(&error, broken, nullptr, 0), nullptr);
    EXPECT_EQ(error, CodecIoError);

    EXPECT_EQ(CompressFileStream(good, broken), CodecIoError);
    EXPECT_EQ(CompressFileStream(broken, good), CodecIoError);
    // The good file holds ten uncompressed bytes, so CodecIoError rather than CodecMagicError
    // shows that the files are checked before their content.
    EXPECT_FALSE(DecompressFileStream(good, broken, &error));
    EXPECT_EQ(error, CodecIoError);
    // Nothing was closed: the caller still owns both files.
    ASSERT_NE(good, nullptr);
    ASSERT_NE(broken, nullptr);
    std::fclose(good);
    std::fclose(broken);
}

TEST(FileLayerErrors, AbandoningAWriterWhoseFileFailedReleasesIt) {
    TempFolder folder;
    std::FILE* file = std::fopen((folder / "out").c_str(), "wb");
    int error = 99;
    CodecFile* writer = CodecFileWriteOpen(&error, file, 1, 30);
    ASSERT_NE(writer, nullptr);
    const Bytes data = TextLike(1000);
    CodecFileWrite(&error, writer, data.data(), static_cast<int>(data.size()));
    std::fgetc(file);  // sets the error indicator
    ASSERT_NE(std::ferror(file), 0);

    // Both writes together give the encoder 2000 bytes, far below a block of about 100,000, so the
    // error must come without a full block waiting to be written.
    CodecFileWrite(&error, writer, data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(error, CodecIoError);
    // Not abandoning: refused, the handle stays for the caller's abandoning close.
    CodecFileWriteClose(&error, writer, false, nullptr, nullptr);
    EXPECT_EQ(error, CodecIoError);
    // Abandoning: still -6, but the encoder is released (the leak checker of
    // the sanitizer build sees it otherwise).
    CodecFileWriteClose(&error, writer, true, nullptr, nullptr);
    EXPECT_EQ(error, CodecIoError);
    std::fclose(file);
}

// A device that takes no bytes: every failure shows up at a write or a flush.
TEST(FileLayerErrors, AFullDiskFailsBothDirections) {
    TempFolder folder;
    const Bytes data = TextLike(30000);
    WriteFileBytes(folder / "in", data);
    WriteFileBytes(folder / "in.nzip", Compress(data));

    std::FILE* source = std::fopen((folder / "in").c_str(), "rb");
    // Opening /dev/full succeeds on Linux; writing to it fails. stdio may hold small output back
    // until a flush, so success can only be reported after one.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(CompressFileStream(source, full), CodecIoError);
    // A successful call would have nulled the pointers, and fclose must not be given null.
    if (source != nullptr) std::fclose(source);
    if (full != nullptr) std::fclose(full);

    source = std::fopen((folder / "in.nzip").c_str(), "rb");
    full = std::fopen("/dev/full", "wb");
    int error = 99;
    EXPECT_FALSE(DecompressFileStream(source, full, &error));
    EXPECT_EQ(error, CodecIoError);
    if (source != nullptr) std::fclose(source);
    if (full != nullptr) std::fclose(full);
}

TEST(FileLayerErrors, DecompressFileStreamReportsWhyTheInputIsBad) {
    TempFolder folder;
    const Bytes data = TextLike(40000);
    const Bytes stream = Compress(data);
    Bytes corrupt = stream;
    // The stream header takes 4 bytes and the block signature 6, so the CRC starts at byte 10.
    corrupt[10] ^= 0xFF;  // the block CRC
    // In the last case the lone 'N' could still begin another stream, so the input counts as cut
    // off; bytes that cannot begin one end it normally.
    struct Case {
        const char* what;
        Bytes source;
        int error;
    } const cases[] = {
        {"not a stream", {'B', 'Z', 'h', '1', 0, 0}, CodecMagicError},
        {"corrupt", corrupt, CodecDataError},
        {"truncated", Bytes(stream.begin(), stream.end() - 1), CodecUnexpectedEof},
        {"empty", {}, CodecUnexpectedEof},
        {"second stream truncated", [&] { Bytes b = stream; b.push_back('N'); return b; }(), CodecUnexpectedEof},
    };
    for (const Case& c : cases) {
        WriteFileBytes(folder / "in", c.source);
        std::FILE* source = std::fopen((folder / "in").c_str(), "rb");
        std::FILE* destination = std::fopen((folder / "out").c_str(), "wb");
        int error = 99;
        EXPECT_FALSE(DecompressFileStream(source, destination, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        ASSERT_NE(source, nullptr) << c.what;
        ASSERT_NE(destination, nullptr) << c.what;
        std::fclose(source);
        std::fclose(destination);
    }
}

}  // namespace
}  // namespace norix::testing
