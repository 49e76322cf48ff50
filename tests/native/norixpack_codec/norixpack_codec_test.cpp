#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/bzip2_peer.h"
#include "tests/support/norixpack_runner.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_folder.h"

namespace norix::testing {
namespace {

namespace fs = std::filesystem;

class NorixpackCodec : public ::testing::Test {
protected:
    // `command` is the command and its options, split at blanks.
    RunResult Norixpack(const std::string& command, const fs::path& in, const fs::path& out,
                        const std::string& shellPrefix = "") {
        std::vector<std::string> args;
        std::istringstream words(command);
        for (std::string word; words >> word;) args.push_back(word);
        args.push_back(in.string());
        args.push_back(out.string());
        return RunNorixpack(args, shellPrefix);
    }

    // Every file of the folder, so a test can see that no temporary file stayed.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }

    TempFolder scratch;
    const fs::path folder{scratch.Path()};
};

TEST_F(NorixpackCodec, CompressesAsBzip2WouldWithOurSignaturesAndRoundTrips) {
    const Bytes data = TextLike(300000);
    WriteFileBytes(folder / "data", data);
    ASSERT_EQ(Norixpack("compress", folder / "data", folder / "data.nzip").exitCode, 0);
    const Bytes stream = ReadFileBytes(folder / "data.nzip");
    ASSERT_GE(stream.size(), 4u);
    EXPECT_EQ(std::string(stream.begin(), stream.begin() + 4), "NXQ1");
    if (Bzip2Available()) {
        int exitCode = -1;
        EXPECT_EQ(RunBzip2("-dc", OursToBzip2(stream), &exitCode), data);
        EXPECT_EQ(exitCode, 0);
    }
    const RunResult run = Norixpack("decompress", folder / "data.nzip", folder / "back");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errorOutput, "");
    EXPECT_EQ(ReadFileBytes(folder / "back"), data);
    EXPECT_EQ(Names(), (std::set<std::string>{"data", "data.nzip", "back"}));
}

TEST_F(NorixpackCodec, DecompressesStreamsWrittenBackToBack) {
    WriteFileBytes(folder / "a", TextLike(1000));
    WriteFileBytes(folder / "b", TextLike(70000));
    ASSERT_EQ(Norixpack("compress", folder / "a", folder / "a.nzip").exitCode, 0);
    ASSERT_EQ(Norixpack("compress", folder / "b", folder / "b.nzip").exitCode, 0);
    Bytes both = ReadFileBytes(folder / "a.nzip");
    const Bytes second = ReadFileBytes(folder / "b.nzip");
    both.insert(both.end(), second.begin(), second.end());
    WriteFileBytes(folder / "both.nzip", both);
    ASSERT_EQ(Norixpack("decompress", folder / "both.nzip", folder / "out").exitCode, 0);
    Bytes expected = TextLike(1000);
    const Bytes b = TextLike(70000);
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(ReadFileBytes(folder / "out"), expected);
}

// Any number of threads writes the one-thread stream and reads it back; a bad
// count is refused.
TEST_F(NorixpackCodec, ThreadsOptionKeepsTheStream) {
    const Bytes data = TextLike(450000, 9);
    WriteFileBytes(folder / "data", data);
    ASSERT_EQ(Norixpack("compress --threads 1", folder / "data", folder / "one.nzip").exitCode, 0);
    const Bytes one = ReadFileBytes(folder / "one.nzip");
    for (const char* option : {"-j 2", "--threads=3", "-j4", ""}) {
        SCOPED_TRACE(option);
        ASSERT_EQ(Norixpack(std::string("compress ") + option, folder / "data", folder / "many.nzip").exitCode, 0);
        EXPECT_EQ(ReadFileBytes(folder / "many.nzip"), one);
    }
    for (const char* option : {"-j 1", "-j 2", ""}) {
        SCOPED_TRACE(std::string("decompress ") + option);
        fs::remove(folder / "back");
        ASSERT_EQ(Norixpack(std::string("decompress ") + option, folder / "one.nzip", folder / "back").exitCode, 0);
        EXPECT_EQ(ReadFileBytes(folder / "back"), data);
    }
    for (const char* option : {"-j 0", "--threads x", "-j 2x"}) {
        SCOPED_TRACE(option);
        const RunResult run = Norixpack(std::string("compress ") + option, folder / "data", folder / "bad.nzip");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.errorOutput.find("--threads takes a number"), std::string::npos) << run.errorOutput;
    }
}

// Every failure: one line on stderr saying what is wrong, exit 1, and the
// output name untouched (a file already there keeps its content).
TEST_F(NorixpackCodec, FailuresReportTheCauseAndLeaveNoOutput) {
    const Bytes data = TextLike(50000);
    WriteFileBytes(folder / "data", data);
    ASSERT_EQ(Norixpack("compress", folder / "data", folder / "good.nzip").exitCode, 0);
    const Bytes stream = ReadFileBytes(folder / "good.nzip");
    Bytes corrupt = stream;
    corrupt[10] ^= 0xFF;  // the block CRC
    WriteFileBytes(folder / "corrupt.nzip", corrupt);
    WriteFileBytes(folder / "truncated.nzip", Bytes(stream.begin(), stream.end() - 7));
    WriteFileBytes(folder / "bzip2.bz2", OursToBzip2(stream));
    WriteFileBytes(folder / "empty.nzip", {});

    struct Case {
        const char* command;
        std::string in, out, message;
    } const cases[] = {
        {"decompress", "missing.nzip", "out", "cannot read '" + (folder / "missing.nzip").string() + "': no such file"},
        {"compress", "missing", "out", "cannot read '" + (folder / "missing").string() + "': no such file"},
        {"decompress", "bzip2.bz2", "out", "'" + (folder / "bzip2.bz2").string() + "' is not a NORIX compressed stream"},
        {"decompress", "corrupt.nzip", "out", "'" + (folder / "corrupt.nzip").string() + "' is corrupt: its compressed data are damaged"},
        {"decompress", "truncated.nzip", "out", "'" + (folder / "truncated.nzip").string() + "' is truncated: it ends inside a compressed stream"},
        {"decompress", "empty.nzip", "out", "'" + (folder / "empty.nzip").string() + "' is empty, not a NORIX compressed stream"},
        {"compress", "data", "data", "the output '" + (folder / "data").string() + "' is the input; choose another name"},
        {"compress", "data", "no-such-folder/out", "cannot write '" + (folder / "no-such-folder/out").string() + "': No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.in);
        WriteFileBytes(folder / "out", {'o', 'l', 'd'});
        const auto before = Names();
        const RunResult run = Norixpack(c.command, folder / c.in, folder / c.out);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.errorOutput, "norixpack: " + c.message + "\n");
        EXPECT_EQ(Names(), before) << "no output or temporary file may stay behind";
        EXPECT_EQ(ReadFileBytes(folder / "out"), (Bytes{'o', 'l', 'd'}));
        EXPECT_EQ(ReadFileBytes(folder / "data"), data);
    }
}

// A disk that fills up in the middle of the output, on one thread and on
// several: the same one line, exit 1, and no partial output left behind.
TEST_F(NorixpackCodec, DiskFullMidwayLeavesNoOutput) {
    const Bytes data = TextLike(1500000, 5);  // 16 blocks; more than 64 KB either way
    WriteFileBytes(folder / "data", data);
    ASSERT_EQ(Norixpack("compress", folder / "data", folder / "data.nzip").exitCode, 0);
    // Files may grow to 64 KB; a write beyond fails (EFBIG) instead of
    // stopping the process.
    const std::string fullAt64K = "ulimit -f 128; trap '' XFSZ; ";
    const struct {
        const char* command;
        const char* in;
    } cases[] = {
        {"compress -j 1", "data"}, {"compress -j 2", "data"}, {"compress -j 4", "data"},
        {"decompress -j 1", "data.nzip"}, {"decompress -j 2", "data.nzip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const auto before = Names();
        const RunResult run = Norixpack(c.command, folder / c.in, folder / "out", fullAt64K);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.errorOutput, "norixpack: cannot write '" + (folder / "out").string() + "'\n");
        EXPECT_EQ(Names(), before) << "no output or temporary file may stay behind";
    }
}

}  // namespace
}  // namespace norix::testing
