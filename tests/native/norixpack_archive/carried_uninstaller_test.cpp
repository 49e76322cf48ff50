// norixpack setup --uninstaller: the uninstaller program as the product's
// top-level Uninstall.exe, behind every record the product had, the profile
// saying so; and every way the options or the product can be wrong refused
// with one line and no output.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/archive_stream.h"
#include "formats/payload_trailer.h"
#include "formats/profile_text.h"
#include "setup_fixture.h"
#include "tests/support/pe_builder.h"

namespace norix::testing {
namespace {

namespace fs = std::filesystem;
namespace fmt = norix::formats;

// A missing key reads as "(none)", so the tests can expect absence in the same way as a value.
std::string ProfileValue(const BuiltSetup& setup, const char* section, const char* key) {
    return fmt::ReadProfileValue(setup.profile, section, key).value_or("(none)");
}

// Built from the sample folder, and from the archive norixpack makes of it.
TEST(NorixpackSetupUninstaller, FollowsTheProductsRecordsAsTheyWere) {
    for (const bool readyMade : {false, true}) {
        SCOPED_TRACE(readyMade ? "ready-made archive" : "folder");
        ScratchFolder scratch;
        SetupInputs inputs(scratch);
        std::vector<std::string> args = CarryingArguments(scratch, inputs);
        // The archive is made from the same product folder and takes its place in the arguments,
        // so both rounds have the same expectations.
        if (readyMade) {
            ASSERT_EQ(RunNorixpack({"archive", (scratch / "product").string(), (scratch / "p.nzip").string()}).exitCode, 0);
            SetupInputs::Replace(args, "--product", (scratch / "p.nzip").string());
        }
        std::vector<std::string> plainArgs = args;
        // Drops the last three arguments, which have to be the ones that carry the uninstaller:
        // --uninstaller, and --uninstaller-program with its path. The copy is made after --product
        // was replaced, so both setups pack the same product, and a separate output keeps them
        // apart.
        plainArgs.resize(plainArgs.size() - 3);
        SetupInputs::Replace(plainArgs, "-o", (scratch / "plain.exe").string());
        const RunResult plain = RunNorixpack(plainArgs);
        ASSERT_EQ(plain.exitCode, 0) << plain.errorOutput;
        const RunResult carrying = RunNorixpack(args);
        ASSERT_EQ(carrying.exitCode, 0) << carrying.errorOutput;

        const BuiltSetup without = ReadSetup(scratch / "plain.exe");
        const BuiltSetup with = ReadSetup(scratch / "setup.exe");
        // The expected records are those of the plain setup with one more appended, which shows
        // that the product's own records are neither changed nor reordered.
        Bytes expected = fmt::DecompressArchive(without.members[fmt::ProductArchiveMember]);
        const Bytes program = UninstallerProgram();
        AppendRecord(expected, "Uninstall.exe", AsString(program));
        Bytes records = fmt::DecompressArchive(with.members[fmt::ProductArchiveMember]);
        // The record's times are the program file's; only they may differ from the fixed ones.
        ASSERT_EQ(records.size(), expected.size());
        // The program's bytes come last and the 20 bytes before them end the record's header. The
        // first 16 of those are the times, zeroed on both sides; the other 4 are still compared.
        // The equal sizes asserted above make the offset valid for both buffers.
        const std::size_t times = expected.size() - program.size() - 20;
        std::fill_n(records.begin() + static_cast<std::ptrdiff_t>(times), 16, 0);
        std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(times), 16, 0);
        EXPECT_TRUE(records == expected);

        EXPECT_EQ(ProfileValue(with, "uninstall", "OwnUninstaller"), "1");
        EXPECT_EQ(ProfileValue(with, "uninstall", "QuietSwitch"), "/S");
        EXPECT_EQ(ProfileValue(without, "uninstall", "OwnUninstaller"), "(none)");
        // Only the size of the program may be added. A missing value would make stoull throw on
        // "(none)" and fail the test.
        EXPECT_EQ(std::stoull(ProfileValue(with, "setup", "InstalledSize")),
                  std::stoull(ProfileValue(without, "setup", "InstalledSize")) + program.size());
        const RunResult verified = RunNorixpack({"verify", (scratch / "setup.exe").string()});
        EXPECT_EQ(verified.exitCode, 0) << verified.errorOutput;
    }
}

TEST(NorixpackSetupUninstaller, RecordsTheQuietSwitchGivenElseItsOwn) {
    // --uninstaller brings /S along unless a switch is given, and a switch given alone is recorded
    // without marking the uninstaller as the setup's own.
    const struct {
        std::vector<std::string> options;
        const char* quietSwitch;
        const char* ownUninstaller;
    } cases[] = {
        {{"--uninstaller"}, "/S", "1"},
        {{"--uninstaller", "--uninstall-quiet-switch", "/quiet"}, "/quiet", "1"},
        {{"--uninstall-quiet-switch", "/quiet"}, "/quiet", "(none)"},
        {{}, "(none)", "(none)"},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        SetupInputs inputs(scratch);
        WriteFileString(scratch / "uninstaller.exe", AsString(UninstallerProgram()));
        std::vector<std::string> args = PublisherArguments(scratch, inputs);
        args.insert(args.end(), {"--uninstall-entry"});
        args.insert(args.end(), c.options.begin(), c.options.end());
        // Tells "1" from "(none)" by its first character. The program may be named only together
        // with --uninstaller, as it is refused otherwise.
        if (c.ownUninstaller[0] == '1') args.insert(args.end(), {"--uninstaller-program", (scratch / "uninstaller.exe").string()});
        const RunResult result = RunNorixpack(args);
        ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
        const BuiltSetup setup = ReadSetup(scratch / "setup.exe");
        // The number of options identifies the case in a failure message: 1, 3, 2 and 0 in the
        // order of the table.
        EXPECT_EQ(ProfileValue(setup, "uninstall", "QuietSwitch"), c.quietSwitch) << c.options.size();
        EXPECT_EQ(ProfileValue(setup, "uninstall", "OwnUninstaller"), c.ownUninstaller) << c.options.size();
    }
}

struct UninstallerFault {
    const char* what;
    // Spoils one thing in an otherwise good run, either the arguments or the product folder in the
    // scratch folder.
    std::function<void(std::vector<std::string>&, const ScratchFolder&)> change;
    const char* reported;
};

// The option must be among the arguments, since erasing from the end of the vector is undefined. A
// count of 1 removes a bare switch, 2 an option with its value.
void Drop(std::vector<std::string>& args, const std::string& option, int count) {
    const auto at = std::find(args.begin(), args.end(), option);
    args.erase(at, at + count);
}

// Writes the given bytes as a separate program and points the existing option at it, so the good
// program stays as it was.
void ProgramIs(std::vector<std::string>& args, const ScratchFolder& scratch, const Bytes& program) {
    WriteFileString(scratch / "other.exe", AsString(program));
    SetupInputs::Replace(args, "--uninstaller-program", (scratch / "other.exe").string());
}

class NorixpackSetupUninstallerRefusal : public ::testing::TestWithParam<UninstallerFault> {};

TEST_P(NorixpackSetupUninstallerRefusal, IsOneLineAndLeavesNoOutput) {
    ScratchFolder scratch;
    SetupInputs inputs(scratch);
    std::vector<std::string> args = CarryingArguments(scratch, inputs);
    // The fault is applied after the fixture has written its files and just before the run, so it
    // is the only difference from a setup that succeeds.
    GetParam().change(args, scratch);
    ExpectOneLineRefusal(RunNorixpack(args), GetParam().reported, scratch / "setup.exe");
}

// Windows ignores letter case in file names, so UNINSTALL.EXE clashes as well, and the message
// shows the product's own spelling. The last argument makes test names from the descriptions,
// because GoogleTest accepts only letters, digits and underscores there, and each name once.
INSTANTIATE_TEST_SUITE_P(
    Cases, NorixpackSetupUninstallerRefusal,
    ::testing::Values(
        UninstallerFault{"without the entry", [](auto& a, auto&) { Drop(a, "--uninstall-entry", 1); },
                         "--uninstaller goes with --uninstall-entry"},
        UninstallerFault{"a program without the option", [](auto& a, auto&) { Drop(a, "--uninstaller", 1); },
                         "--uninstaller-program goes with --uninstaller"},
        UninstallerFault{"the product's own Uninstall.exe",
                         [](auto&, auto& s) { WriteFileString(s / "product" / "Uninstall.exe", "MZ own"); },
                         "has its own top-level Uninstall.exe; --uninstaller places the setup's Uninstall.exe there"},
        UninstallerFault{"the product's own in other letters",
                         [](auto&, auto& s) { WriteFileString(s / "product" / "UNINSTALL.EXE", "MZ own"); },
                         "has its own top-level UNINSTALL.EXE"},
        UninstallerFault{"a folder of that name",
                         [](auto&, auto& s) {
                             // A folder is stored with .dir added to its name, so this clash shows
                             // only when the installed names are compared, not the record names.
                             fs::create_directories(s / "product" / "uninstall.exe");
                             WriteFileString(s / "product" / "uninstall.exe" / "x.txt", "x");
                         },
                         "has its own top-level uninstall.exe"},
        UninstallerFault{"a DLL",
                         [](auto& a, auto& s) { ProgramIs(a, s, BuildPeImage(fmt::kMachineAmd64, true)); },
                         "a DLL, not a program"},
        UninstallerFault{"another machine",
                         [](auto& a, auto& s) { ProgramIs(a, s, BuildPeImage(fmt::kMachineI386, false)); },
                         "program, where the setup is"},
        UninstallerFault{"no program", [](auto& a, auto& s) { ProgramIs(a, s, AsBytes("MZ but no more")); },
                         "not a Windows PE program"},
        UninstallerFault{"no installed one",
                         [](auto& a, auto&) { Drop(a, "--uninstaller-program", 2); },
                         "NORIXUninstall.exe' is missing; give --uninstaller-program"}),
    [](const ::testing::TestParamInfo<UninstallerFault>& info) { return CaseName(info.param.what); });

}  // namespace
}  // namespace norix::testing
