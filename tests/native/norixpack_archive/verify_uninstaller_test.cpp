// norixpack verify on the uninstaller a setup carries, and verify --winget:
// the installer manifest package managers read, its values taken from the
// setup and its hash from the file as sha256sum sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/payload_trailer.h"
#include "setup_fixture.h"
#include "tests/support/gbk_text.h"
#include "tests/support/pe_builder.h"
#include "tools/norixpack/setup_checks/sha256.h"

namespace norix::testing {
namespace {

namespace fs = std::filesystem;
namespace fmt = norix::formats;

TEST(Sha256, GivesTheStandardsDigests) {
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
        {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
        {std::string(1000000, 'a'), "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
        // 55 and 56 bytes: the length fits behind the padding's first byte, or takes a block of its own.
        {std::string(55, 'x'), "D5E285683CD4EFC02D021A5C62014694958901005D6F71E89E0989FAC77E4072"},
        {std::string(56, 'x'), "04C26261370EE7541549D16DEE320C723E3FD14671E66A099AFE0A377C16888E"},
        {std::string(64, 'x'), "7CE100971F64E7001E8FE5A51973ECDFE1CED42BEFE7EE8D5FD6219506B5393C"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(norixpack::Sha256Hex(reinterpret_cast<const unsigned char*>(c.message.data()), c.message.size()),
                  c.digest)
            << c.message.size() << " bytes";
}

// What sha256sum, a peer, says of the file, in upper case.
std::string Sha256SumOf(const fs::path& path) {
    std::FILE* pipe = ::popen(("sha256sum '" + path.string() + "'").c_str(), "r");
    if (pipe == nullptr) return "no sha256sum";
    char digest[65] = {};
    const std::size_t got = std::fread(digest, 1, 64, pipe);
    ::pclose(pipe);
    std::string text(digest, got);
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

TEST(NorixpackVerifyUninstaller, SaysWhetherTheSetupCarriesIt) {
    const std::string profile = "[brimset]\r\nmain=NORIX.exe\r\n[uninstall]\r\nDisplayName=Demo\r\n";
    Members claimed = GoodMembers();
    claimed[fmt::ProfileMember] = AsBytes(profile + "OwnUninstaller=1\r\n");
    Members other = GoodMembers();
    other[fmt::ProfileMember] = AsBytes(profile + "OwnUninstaller=0\r\n");
    const std::string carried =
        "\nuninstaller: carried, Uninstall.exe of " + std::to_string(UninstallerProgram().size()) + " bytes\n";
    const struct {
        const char* what;
        bool packed;  // by norixpack, with --uninstaller; else assembled from the members
        Members members;
        int exitCode;
        std::string reported;
    } cases[] = {
        {"packed with --uninstaller", true, {}, 0, carried},
        {"packed without", false, GoodMembers(), 0, "\nuninstaller: none\n"},
        {"a profile that says so", false, claimed, 1,
         "product archive: no top-level Uninstall.exe, which [uninstall] OwnUninstaller=1 says the setup carries"},
        {"a profile that says 0", false, other, 0, "\nuninstaller: none\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        SetupInputs inputs(scratch);
        if (c.packed) ASSERT_EQ(RunNorixpack(CarryingArguments(scratch, inputs)).exitCode, 0);
        else WriteFileString(scratch / "setup.exe", AsString(AssembleSetup(BuildPeImage(fmt::kMachineAmd64, false), c.members)));
        const RunResult verified = RunNorixpack({"verify", (scratch / "setup.exe").string()});
        EXPECT_EQ(verified.exitCode, c.exitCode) << verified.errorOutput;
        EXPECT_NE((verified.output + verified.errorOutput).find(c.reported), std::string::npos)
            << verified.output << verified.errorOutput;
    }
}

TEST(NorixpackVerifyWinget, PrintsOnlyTheManifestWithTheSetupsValues) {
    const std::string name = "\xE7\xBD\x91\xE7\xBB\x9C\xE7\x94\xB5\xE8\xAF\x9D";  // 网络电话
    ScratchFolder scratch;
    SetupInputs inputs(scratch);
    std::vector<std::string> args = CarryingArguments(scratch, inputs);
    SetupInputs::Replace(args, "--name", name);
    SetupInputs::Replace(args, "--publisher", "O'Brien Co");
    ASSERT_EQ(RunNorixpack(args).exitCode, 0);
    const RunResult manifest = RunNorixpack({"verify", "--winget", (scratch / "setup.exe").string()});
    ASSERT_EQ(manifest.exitCode, 0) << manifest.errorOutput;
    EXPECT_EQ(manifest.output.rfind("# yaml-language-server: $schema=https://aka.ms/winget-manifest.installer.1.10.0", 0), 0u)
        << manifest.output;
    EXPECT_EQ(manifest.output.find("program:"), std::string::npos) << manifest.output;
    const std::string lines[] = {
        "\nPackageIdentifier: 'O''BrienCo." + name + "'\nPackageVersion: '2.4.1'\n",
        "\nInstallerType: exe\n",
        "\nScope: machine\n",
        "\nElevationRequirement: elevationRequired\n",
        "\n  Silent: /S\n",
        "\n  SilentWithProgress: /S\n",
        "\n  InstallLocation: /D=<INSTALLPATH>\n",
        "\n  Log: '\"/LOG=<LOGPATH>\"'\n",
        "\n  Upgrade: /S\n",
        "\n- DisplayName: '" + name + "'\n  DisplayVersion: '2.4.1'\n  Publisher: 'O''Brien Co'\n  ProductCode: 'NORIX'\n",
        "\n- Architecture: x64\n",
        "\n  InstallerSha256: " + Sha256SumOf(scratch / "setup.exe") + "\n",
        "\nManifestType: installer\nManifestVersion: 1.10.0\n",
    };
    for (const std::string& line : lines) EXPECT_NE(manifest.output.find(line), std::string::npos) << line << manifest.output;
    // Every exit code of the setup but 0, once, in winget's words.
    const char* const responses[] = {"cancelledByUser", "contactSupport", "packageInUse", "diskFull",
                                     "fileInUse",       "installInProgress", "invalidParameter", "downgrade"};
    for (int code = 1; code <= 8; ++code) {
        const std::string entry = "\n- InstallerReturnCode: " + std::to_string(code) + "\n  ReturnResponse: " +
                                  responses[code - 1] + "  # ";
        EXPECT_NE(manifest.output.find(entry), std::string::npos) << entry << manifest.output;
    }
    EXPECT_EQ(manifest.output.find("InstallerReturnCode: 9"), std::string::npos);
}

TEST(NorixpackVerifyWinget, RefusesInOneLine) {
    const struct {
        const char* what;
        bool entry;
        std::vector<std::string> options;
        const char* reported;
    } cases[] = {
        {"no entry", false, {"--winget"}, "the setup writes no installed-programs entry"},
        {"with --list", true, {"--winget", "--list"}, "usage: norixpack verify"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        SetupInputs inputs(scratch);
        std::vector<std::string> args = PublisherArguments(scratch, inputs);
        if (c.entry) args.push_back("--uninstall-entry");
        ASSERT_EQ(RunNorixpack(args).exitCode, 0);
        std::vector<std::string> verify = {"verify"};
        verify.insert(verify.end(), c.options.begin(), c.options.end());
        verify.push_back((scratch / "setup.exe").string());
        const RunResult result = RunNorixpack(verify);
        EXPECT_EQ(result.output, "");
        ExpectOneLineRefusal(result, c.reported, scratch / "installer.yaml");
    }
}

}  // namespace
}  // namespace norix::testing
