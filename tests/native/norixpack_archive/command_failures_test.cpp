// Every command of norixpack keeps the same promise on bad input: exit 1, one
// line on stderr that names the problem, and nothing left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "setup_fixture.h"
#include "tests/support/norixpack_runner.h"

namespace norix::testing {
namespace {

// Each case runs one bad command line in the same scratch folder and compares the folder's listing
// from before the run with the one after it.
TEST(NorixpackFailures, EveryCommandExitsOneWithOneLineAndLeavesNothing) {
    ScratchFolder scratch;
    SetupInputs inputs(scratch);
    // Cut to half its length, the archive begins as a real one and ends too early. decompress,
    // list and extract all get this file, so each must notice the damage itself.
    Bytes cut = ArchiveOf({{"a.txt", std::string(5000, 'z')}});
    cut.resize(cut.size() / 2);
    WriteFileString(scratch / "cut.nzip", AsString(cut));
    WriteFileString(scratch / "text.txt", "no stream, no program");
    const std::string in = scratch.Path().string();  // ends with a separator
    // Complete setup arguments in which only the profile's path is wrong, so nothing else can
    // cause the refusal.
    std::vector<std::string> setupWithoutProfile = inputs.Arguments("setup.exe");
    SetupInputs::Replace(setupWithoutProfile, "--profile", in + "nowhere.ini");

    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string reported;  // part of the line
    } cases[] = {
        {"no command", {}, "no command given"},
        {"unknown command", {"unpack", in + "cut.nzip"}, "unknown command 'unpack'"},
        {"compress without input", {"compress", in + "nowhere", in + "out.nzip"}, "nowhere"},
        {"decompress of a damaged stream", {"decompress", in + "cut.nzip", in + "out"}, "cut.nzip"},
        {"archive of a missing folder", {"archive", in + "nowhere", in + "out.nzip"}, "nowhere"},
        {"list of a damaged archive", {"list", in + "cut.nzip"}, "cut.nzip"},
        {"list without its argument", {"list"}, "usage: norixpack list"},
        {"extract of a damaged archive", {"extract", in + "cut.nzip", in + "out"}, "cut.nzip"},
        {"extract onto a file", {"extract", in + "cut.nzip", in + "text.txt"}, "is a file, not a folder"},
        {"setup without its profile", setupWithoutProfile, "nowhere.ini"},
        // verify gives a line per problem; a program alone has one.
        {"verify of a program without payload", {"verify", in + "NORIXInstall.exe"}, "trailer: no payload"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, after the inputs are written, so the inputs belong to the
        // expected listing and a removed input would show as well as a leftover output.
        const auto before = EntriesBelow(scratch.Path());
        const RunResult result = RunNorixpack(c.args);
        EXPECT_EQ(result.exitCode, 1);
        // Together with the check of the last character this means exactly one finished line: a
        // count of one alone would also accept "text\nmore".
        EXPECT_EQ(std::count(result.errorOutput.begin(), result.errorOutput.end(), '\n'), 1) << result.errorOutput;
        EXPECT_EQ(result.errorOutput.back(), '\n') << result.errorOutput;
        EXPECT_NE(result.errorOutput.find(c.reported), std::string::npos) << result.errorOutput;
        EXPECT_EQ(EntriesBelow(scratch.Path()), before);
    }
}

}  // namespace
}  // namespace norix::testing
