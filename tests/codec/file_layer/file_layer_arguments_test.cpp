/*
 * Checks how the codec's stdio layer answers bad arguments and calls made in the wrong order. A
 * codec handle is opened on top of a FILE the test owns, used for reading or writing, and closed
 * before that FILE, which the codec's close leaves open. Results come back through an error out
 * parameter, preset to 99 before an open so that a call which stores nothing is noticed. Malformed
 * arguments give a parameter error; well-formed calls on a handle of the wrong direction, or too
 * early, give a sequence error.
 */
#include <gtest/gtest.h>

#include "codec/exports/codec_file.h"
#include "tests/support/codec_roundtrip.h"
#include "tests/support/temp_folder.h"

namespace norix::testing {
namespace {

using namespace norix::codec;

// The file is opened for both reading and writing so that one FILE can carry a writer and a
// reader. TearDown runs before the members are destroyed, so the file is closed while its folder
// object still exists.
class FileLayerArguments : public ::testing::Test {
protected:
    void SetUp() override {
        file = std::fopen((folder / "file").c_str(), "w+b");
        ASSERT_NE(file, nullptr);
    }
    void TearDown() override { std::fclose(file); }

    TempFolder folder;
    std::FILE* file = nullptr;
};

TEST_F(FileLayerArguments, WriteOpenChecksFileBlockSizeAndWorkFactor) {
    struct Case {
        std::FILE* file;
        int blockSize, workFactor, code;
    } const cases[] = {
        {nullptr, 1, 30, CodecParamError}, {file, 0, 30, CodecParamError}, {file, 10, 30, CodecParamError},
        {file, 1, -1, CodecParamError},    {file, 1, 251, CodecParamError}, {file, 1, 0, CodecOk},
        {file, 9, 250, CodecOk},
    };
    for (const Case& c : cases) {
        int error = 99;
        CodecFile* handle = CodecFileWriteOpen(&error, c.file, c.blockSize, c.workFactor);
        EXPECT_EQ(error, c.code) << c.blockSize << " " << c.workFactor;
        EXPECT_EQ(handle != nullptr, c.code == CodecOk);
        // This also runs for the refused rows, where handle is null, and it passes no error
        // pointer; the close has to accept both.
        CodecFileWriteClose(nullptr, handle, true, nullptr, nullptr);
    }
}

TEST_F(FileLayerArguments, ReadOpenChecksFileAndLeftoverBytes) {
    // One byte more than the limit, so that the oversized count still describes real memory. The
    // zeros are not a valid stream start, yet the open succeeds: it checks the arguments, not the
    // content.
    const unsigned char bytes[kFileBufferSize + 1] = {};
    struct Case {
        std::FILE* file;
        const void* leftover;
        int count, code;
    } const cases[] = {
        {nullptr, nullptr, 0, CodecParamError}, {file, nullptr, 1, CodecParamError},
        {file, bytes, -1, CodecParamError},     {file, bytes, kFileBufferSize + 1, CodecParamError},
        {file, nullptr, 0, CodecOk},            {file, bytes, kFileBufferSize, CodecOk},
    };
    // A null leftover pointer is fine only with a count of 0; otherwise counts up to and including
    // kFileBufferSize are accepted.
    for (const Case& c : cases) {
        int error = 99;
        CodecFile* handle = CodecFileReadOpen(&error, c.file, c.leftover, c.count);
        EXPECT_EQ(error, c.code) << c.count;
        EXPECT_EQ(handle != nullptr, c.code == CodecOk);
        CodecFileReadClose(nullptr, handle);
    }
}

TEST_F(FileLayerArguments, OperationsRefuseNullArgumentsAndTheWrongDirection) {
    int error = 99;
    CodecFile* writer = CodecFileWriteOpen(&error, file, 1, 30);
    // Sharing one file with the writer works here because every read and write below is either
    // refused or has length 0.
    CodecFile* reader = CodecFileReadOpen(&error, file, nullptr, 0);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);
    unsigned char bytes[16] = {};

    CodecFileWrite(&error, nullptr, bytes, 1);
    EXPECT_EQ(error, CodecParamError);
    CodecFileWrite(&error, writer, nullptr, 1);
    EXPECT_EQ(error, CodecParamError);
    CodecFileWrite(&error, writer, bytes, -1);
    EXPECT_EQ(error, CodecParamError);
    EXPECT_EQ(writer->lastError, CodecParamError) << "the handle keeps the last code too";
    // A zero-length write succeeds right after three refusals, so an argument error does not stick
    // to the handle.
    CodecFileWrite(&error, writer, bytes, 0);
    EXPECT_EQ(error, CodecOk);
    CodecFileWrite(&error, reader, bytes, 1);
    EXPECT_EQ(error, CodecSequenceError);

    EXPECT_EQ(CodecFileRead(&error, nullptr, bytes, 1), 0);
    EXPECT_EQ(error, CodecParamError);
    EXPECT_EQ(CodecFileRead(&error, reader, nullptr, 1), 0);
    EXPECT_EQ(error, CodecParamError);
    EXPECT_EQ(CodecFileRead(&error, reader, bytes, -1), 0);
    EXPECT_EQ(error, CodecParamError);
    EXPECT_EQ(CodecFileRead(&error, reader, bytes, 0), 0);
    EXPECT_EQ(error, CodecOk);
    // Wrong direction returns 0 bytes just like a bad argument or an empty read; only the error
    // code tells them apart.
    EXPECT_EQ(CodecFileRead(&error, writer, bytes, 1), 0);
    EXPECT_EQ(error, CodecSequenceError);

    const void* leftover = nullptr;
    int count = -1;
    CodecFileReadGetLeftover(&error, nullptr, &leftover, &count);
    EXPECT_EQ(error, CodecParamError);
    CodecFileReadGetLeftover(&error, reader, &leftover, &count);
    EXPECT_EQ(error, CodecSequenceError) << "the stream has not ended";

    // Closing with the other direction's close is refused and leaves the handle usable.
    CodecFileWriteClose(&error, reader, false, nullptr, nullptr);
    EXPECT_EQ(error, CodecSequenceError);
    CodecFileReadClose(&error, writer);
    EXPECT_EQ(error, CodecSequenceError);
    // Closing a null handle succeeds, unlike reading or writing through one, so cleanup code can
    // close without checking.
    CodecFileWriteClose(&error, nullptr, false, nullptr, nullptr);
    EXPECT_EQ(error, CodecOk);
    CodecFileReadClose(&error, nullptr);
    EXPECT_EQ(error, CodecOk);

    CodecFileReadClose(&error, reader);
    EXPECT_EQ(error, CodecOk);
    CodecFileWriteClose(&error, writer, true, nullptr, nullptr);
    EXPECT_EQ(error, CodecOk);
}

TEST_F(FileLayerArguments, LeftoverNeedsBothOutParameters) {
    WriteFileBytes(folder / "stream", Compress(TextLike(100)));
    std::FILE* source = std::fopen((folder / "stream").c_str(), "rb");
    ASSERT_NE(source, nullptr);
    int error = 99;
    CodecFile* reader = CodecFileReadOpen(&error, source, nullptr, 0);
    // Larger than the 100 bytes of data, so a single read reaches the end of the stream.
    unsigned char out[200];
    EXPECT_EQ(CodecFileRead(&error, reader, out, sizeof out), 100);
    // The end must have been reached: before it the leftover call gives a sequence error, and the
    // null check would not be what is tested.
    ASSERT_EQ(error, CodecStreamEnd);
    int count = 0;
    CodecFileReadGetLeftover(&error, reader, nullptr, &count);
    EXPECT_EQ(error, CodecParamError);
    CodecFileReadClose(&error, reader);
    std::fclose(source);
}

}  // namespace
}  // namespace norix::testing
