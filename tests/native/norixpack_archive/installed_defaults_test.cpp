// norixpack setup without --stub, --library or --languages takes the files
// installed beside it (../share/norixpack/ from its own folder), for the
// architecture --arch names; a copy of the program in a folder of its own
// stands for an unpacked installation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/pe_image.h"
#include "norix_version.h"
#include "setup_fixture.h"
#include "tests/support/norixpack_runner.h"
#include "tests/support/pe_builder.h"

namespace norix::testing {
namespace {

namespace fs = std::filesystem;
namespace fmt = norix::formats;

// usr/bin/norixpack and usr/share/norixpack/{x86,x64,languages} below the scratch folder.
struct Installation {
    // The body can call program() because prefix and share are initialised before it runs.
    explicit Installation(const ScratchFolder& scratch) : prefix(scratch / "usr"), share(prefix / "share" / "norixpack") {
        fs::create_directories(prefix / "bin");
        // The defaults are looked up from the program's own folder, so the binary has to be copied
        // here. Run from the build tree it would not look below this prefix.
        fs::copy_file(NorixpackProgram(), program());
        // The stub and library of each folder carry that folder's machine type, so the machine
        // field of a finished setup tells which folder its stub came from.
        for (const auto& [arch, machine] : {std::pair{"x86", fmt::kMachineI386}, std::pair{"x64", fmt::kMachineAmd64}}) {
            fs::create_directories(share / arch);
            WriteFileString(share / arch / "NORIXInstall.exe", AsString(BuildPeImage(machine, false)));
            WriteFileString(share / arch / "norixcpr.dll", AsString(BuildPeImage(machine, true, LibraryExports())));
        }
        fs::create_directories(share / "languages");
        for (const char* tag : {"0x0809", "0x0804", "0x0404"})
            WriteFileString(share / "languages" / (std::string(tag) + ".ini"), LanguageFile("hello"));
    }
    fs::path program() const { return prefix / "bin" / "norixpack"; }

    // Has to stay declared before share: members are initialised in the order of declaration, and
    // share is built from prefix.
    fs::path prefix;
    fs::path share;
};

// Gives the machine type in the PE header of a written setup, or 0 if the file does not parse as a
// PE image. 0 equals neither of the machine types expected here, so an unreadable file fails the
// comparison.
std::uint16_t MachineOf(const fs::path& setup) {
    const std::string file = ReadFileString(setup);
    fmt::PeImage image;
    if (!fmt::ReadPeImage(file.size(), fmt::ReaderOver(file), image)) return 0;
    return image.machine;
}

// The machine type of the output shows which stub was taken. The cases cover the default
// architecture, one chosen with --arch, and files given explicitly.
TEST(NorixpackInstalledDefaults, TakeTheInstalledFilesOfTheArchitecture) {
    ScratchFolder scratch;
    SetupInputs inputs(scratch);
    Installation installed(scratch);
    // The options that have no installed default. --stub, --library and --languages are left out
    // so that setup has to find them.
    const std::vector<std::string> needed = {"setup", "--profile", (scratch / "default.ini").string(), "--product",
                                             (scratch / "product").string()};
    // Appends to a copy of the needed arguments. Each case must put -o and its path last, because
    // the loop takes the output path from args.back().
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = needed;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::uint16_t machine;
    } cases[] = {
        {"defaults only: x86", with({"-o", (scratch / "x86.exe").string()}), fmt::kMachineI386},
        {"--arch x64", with({"--arch", "x64", "-o", (scratch / "x64.exe").string()}), fmt::kMachineAmd64},
        // The fixture's own stub and library are 64-bit; given, they win over --arch's default x86.
        {"explicit stub and library", with({"--stub", (scratch / "NORIXInstall.exe").string(), "--library",
                                            (scratch / "norixcpr.dll").string(), "-o", (scratch / "own.exe").string()}),
         fmt::kMachineAmd64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs the installed copy, not the build tree's binary, since the place of the program
        // decides where the defaults are found.
        const RunResult result = RunNorixpackAt(installed.program(), c.args);
        ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
        const fs::path output = c.args.back();
        EXPECT_EQ(MachineOf(output), c.machine);
        // The machine type covers the stub alone; verify also has to accept the finished setup as
        // a whole.
        EXPECT_EQ(RunNorixpack({"verify", output.string()}).exitCode, 0);
    }
}

// With the installed languages gone, setup can only succeed if --languages replaces the default
// before that folder is needed. Stub and library still come from the installed x86 folder.
TEST(NorixpackInstalledDefaults, ExplicitLanguagesNeedNoneInstalled) {
    ScratchFolder scratch;
    SetupInputs inputs(scratch);
    Installation installed(scratch);
    fs::remove_all(installed.share / "languages");
    const RunResult result =
        RunNorixpackAt(installed.program(), {"setup", "--profile", (scratch / "default.ini").string(), "--product",
                                             (scratch / "product").string(), "--languages", (scratch / "lang").string(),
                                             "-o", (scratch / "setup.exe").string()});
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
}

// One line naming what is wrong or where it looked, and no output.
TEST(NorixpackInstalledDefaults, RefusalsSayWhatIsMissing) {
    ScratchFolder scratch;
    SetupInputs inputs(scratch);
    Installation installed(scratch);
    // x64 loses its whole folder, x86 only its library. So --arch x64 fails at the stub, while the
    // default x86 finds its stub and fails at the library, and each message is reached by its own
    // case.
    fs::remove_all(installed.share / "x64");
    fs::remove(installed.share / "x86" / "norixcpr.dll");
    // Part of the expected messages, which must give the full path that was tried and not just the
    // file's name.
    const std::string share = installed.share.string();
    const struct {
        const char* what;
        std::vector<std::string> more;
        std::string reported;
    } cases[] = {
        {"unknown architecture", {"--arch", "arm64"}, "--arch takes x86 or x64, not 'arm64'"},
        {"no stub of the architecture", {"--arch", "x64"},
         "no stub found: '" + share + "/x64/NORIXInstall.exe' is missing; give --stub"},
        {"no library", {}, "no library found: '" + share + "/x86/norixcpr.dll' is missing; give --library"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Complete apart from the defaults; a case adds only its own options, so an empty list
        // tests the plain default architecture.
        std::vector<std::string> args = {"setup", "--profile", (scratch / "default.ini").string(), "--product",
                                         (scratch / "product").string(), "-o", (scratch / "setup.exe").string()};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const RunResult result = RunNorixpackAt(installed.program(), args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(std::count(result.errorOutput.begin(), result.errorOutput.end(), '\n'), 1) << result.errorOutput;
        EXPECT_NE(result.errorOutput.find(c.reported), std::string::npos) << result.errorOutput;
        // The output path is the same in all cases, so a setup left by one would also fail the
        // ones after it.
        EXPECT_FALSE(fs::exists(scratch / "setup.exe"));
    }
}

// The macro is a string literal that the compiler joins with its neighbours, so the whole output
// is compared, including the single line end.
TEST(NorixpackVersion, PrintsTheProjectsVersion) {
    const RunResult result = RunNorixpack({"--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "norixpack " NORIX_VERSION_TEXT "\n");
}

}  // namespace
}  // namespace norix::testing
