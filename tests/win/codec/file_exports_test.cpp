/*
 * Runs the library's file-to-file exports on real files: a test writes a source into its temporary
 * folder, calls compressFile or unCompressFile, and checks both the returned truth value and what
 * is then on disk. The base fixture's SetUp has bound the exports by the time a test body runs.
 * Sources for decompression are largely built from streams that compressFile has just written,
 * then joined, cut or altered in memory. The destination is judged after failures too, since
 * whether it exists depends on how far the call got.
 */
#include <gtest/gtest.h>

#include "norixcpr_test.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_folder.h"

namespace norix::testing {
namespace {

class FileExports : public NorixcprTest {
protected:
    // The stream CompressFile writes for `data`.
    Bytes StreamOf(const Bytes& data, const std::string& name) {
        WriteFileBytes(folder / (name + ".raw"), data);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. Both files stay in the folder under `name`, so a caller may go on to
        // use the .nzip file itself.
        EXPECT_TRUE(dll.compressFile((folder / (name + ".raw")).c_str(), (folder / (name + ".nzip")).c_str()));
        return ReadFileBytes(folder / (name + ".nzip"));
    }

    TempFolder folder;
};

TEST_F(FileExports, CompressingAnEmptyFileWritesTheEmptyStream) {
    const Bytes empty = StreamOf({}, "empty");
    // Compared byte for byte: a round trip alone would not notice a change of format made on both
    // sides.
    EXPECT_EQ(empty, (Bytes{'N', 'X', 'Q', '1', 0x17, 0x72, 0x45, 0x38, 0x50, 0x90, 0, 0, 0, 0}));
}

TEST_F(FileExports, RoundTripsSeveralSizes) {
    // Size 0 must succeed here, because its source is the complete stream of an empty file and not
    // a file without bytes, which fails.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{5000}, std::size_t{5001},
                             std::size_t{250000}}) {
        for (const Bytes& data : {TextLike(size), Incompressible(size)}) {
            // Only the data.nzip left on disk is wanted, so the returned bytes are dropped. The
            // same names serve each pass, so both exports have to replace what the pass before
            // left behind.
            StreamOf(data, "data");
            ASSERT_TRUE(dll.unCompressFile((folder / "data.nzip").c_str(), (folder / "back").c_str())) << size;
            EXPECT_EQ(ReadFileBytes(folder / "back"), data) << size;
        }
    }
}

TEST_F(FileExports, AMissingSourceFailsAndCreatesNothing) {
    // The three calls share one destination, which is checked after each of them so that a file
    // created by one is not blamed on the next.
    const std::string destination = folder / "out";
    EXPECT_FALSE(dll.unCompressFile((folder / "absent.nzip").c_str(), destination.c_str()));
    EXPECT_FALSE(FileExists(destination));
    EXPECT_FALSE(dll.compressFile((folder / "absent").c_str(), destination.c_str()));
    EXPECT_FALSE(FileExists(destination));
    EXPECT_FALSE(dll.unCompressFile(folder.Path().c_str(), destination.c_str())) << "a folder is no file";
    EXPECT_FALSE(FileExists(destination));
}

// What UnCompressFile makes of a source file: whether it succeeds and what the
// destination then holds.
TEST_F(FileExports, DecompressesWhatFollowsAStreamAsTheLibraryDefines) {
    const Bytes first = TextLike(120000);  // two blocks
    const Bytes second = Incompressible(7000);
    const Bytes firstStream = StreamOf(first, "first");
    const Bytes secondStream = StreamOf(second, "second");
    // Three bytes short, so nearly the whole stream is intact and only its end tells that it is
    // incomplete.
    const Bytes cut(firstStream.begin(), firstStream.end() - 3);
    Bytes corrupt = firstStream;
    // XOR with a nonzero mask changes the byte whatever its value, and the length stays the same.
    corrupt[corrupt.size() / 2] ^= 0x10;

    // A destination is compared only where `result` is true; the failing cases leave it empty
    // because its content is not checked. Zeros after a stream are ignored, while a first part of
    // the signature, even a single N, counts as a broken further stream.
    struct Case {
        const char* what;
        Bytes source;
        bool result;
        Bytes destination;  // expected content after a success
    } const cases[] = {
        {"two streams back to back", Concat({firstStream, secondStream}), true, Concat({first, second})},
        {"a stream followed by zeros", Concat({secondStream, Bytes(100, 0)}), true, second},
        {"a stream followed by one N", Concat({secondStream, Bytes{'N'}}), false, {}},
        {"a stream followed by NXQ", Concat({secondStream, Bytes{'N', 'X', 'Q'}}), false, {}},
        {"a stream followed by a cut stream", Concat({secondStream, cut}), false, {}},
        {"a cut stream", cut, false, {}},
        {"a corrupt stream", corrupt, false, {}},
        {"bzip2's signature", Concat({Bytes{'B', 'Z', 'h', '1'}, Bytes(firstStream.begin() + 4, firstStream.end())}), false, {}},
        {"an empty file", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(folder / "source.nzip", c.source);
        const std::string destination = folder / "out";
        EXPECT_EQ(dll.unCompressFile((folder / "source.nzip").c_str(), destination.c_str()), c.result);
        ASSERT_TRUE(FileExists(destination)) << "the destination is created once the source opens";
        if (c.result) EXPECT_EQ(ReadFileBytes(destination), c.destination);
        // The library must have closed both files: only then can they go.
        EXPECT_TRUE(DeleteFileA(destination.c_str()));
        EXPECT_TRUE(DeleteFileA((folder / "source.nzip").c_str()));
    }
}

TEST_F(FileExports, AnEmptySourceLeavesAnEmptyDestination) {
    // Unlike a missing source, this one can be opened, so the destination is created before the
    // decoding fails.
    WriteFileBytes(folder / "empty.nzip", {});
    EXPECT_FALSE(dll.unCompressFile((folder / "empty.nzip").c_str(), (folder / "out").c_str()));
    ASSERT_TRUE(FileExists(folder / "out"));
    EXPECT_TRUE(ReadFileBytes(folder / "out").empty());
}

TEST_F(FileExports, AFailedDecompressionKeepsTheBlocksBeforeTheDamage) {
    const Bytes data = TextLike(250000);  // three blocks
    Bytes stream = StreamOf(data, "data");
    stream.resize(stream.size() - 20);  // inside the last block
    WriteFileBytes(folder / "cut.nzip", stream);
    EXPECT_FALSE(dll.unCompressFile((folder / "cut.nzip").c_str(), (folder / "out").c_str()));
    const Bytes kept = ReadFileBytes(folder / "out");
    // The cut lies in the last of three blocks, so the data before it must have reached the disk.
    // Without this floor an empty destination would pass the comparison below.
    ASSERT_GE(kept.size(), 100000u);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), data.begin()));
}

TEST_F(FileExports, TheTruthValueIsOneByteZeroOrOne) {
    WriteFileBytes(folder / "in", TextLike(10));
    // Read as the setup reads it: the low byte of the result register alone.
    using ByteResult = unsigned char(NORIXCPR_CALL*)(const char*, const char*);
    // The cast goes through void* to give the same function another return type, so the result is
    // compared as a number: a nonzero byte other than 1 fails.
    const auto compress = reinterpret_cast<ByteResult>(reinterpret_cast<void*>(dll.compressFile));
    EXPECT_EQ(compress((folder / "in").c_str(), (folder / "in.nzip").c_str()), 1);
    EXPECT_EQ(compress((folder / "absent").c_str(), (folder / "x.nzip").c_str()), 0);
}

}  // namespace
}  // namespace norix::testing
