// norixpack setup records in the profile it packs what the install takes on
// the target drive: [setup] InstalledSize, the bytes of every file the product
// installs, and ExpansionSize, the bytes of every ".dir" member at every
// depth, which lie on the drive while they are expanded.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/byte_reader.h"
#include "formats/payload_trailer.h"
#include "setup_fixture.h"
#include "tests/support/norixpack_runner.h"
#include "tests/support/sample_data.h"

namespace norix::testing {
namespace {

namespace fs = std::filesystem;

// The bytes of every file below the folder, at every depth.
std::uint64_t FileBytesBelow(const fs::path& folder) {
    std::uint64_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) bytes += entry.file_size();
    return bytes;
}

// Every folder below `folder` becomes a ".dir" member holding that folder's
// archive: the bytes of those archives, at every depth.
std::uint64_t FolderArchiveBytesBelow(const fs::path& folder, const fs::path& scratch) {
    std::uint64_t bytes = 0;
    const fs::path archive = scratch / "one-folder.nzip";
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_directory()) continue;
        EXPECT_EQ(RunNorixpack({"archive", entry.path().string(), archive.string()}).exitCode, 0) << entry.path();
        bytes += fs::file_size(archive);
        fs::remove(archive);
    }
    return bytes;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string PackedProfile(const std::string& setup) {
    norix::formats::PayloadMemberLocation members[norix::formats::kPayloadMemberCount];
    if (norix::formats::LocatePayload(setup.size(), norix::formats::ReaderOver(setup), members) !=
        norix::formats::PayloadStatus::Ok)
        return "(no payload)";
    const auto& profile = members[norix::formats::ProfileMember];
    return setup.substr(profile.offset, profile.length);
}

struct SizesCase {
    const char* what;
    bool readyArchive;     // --product the folder's archive instead of the folder
    const char* profile;   // as given with --profile
    const char* expected;  // as packed, {I} and {E} standing for the two sizes
};

class NorixpackSetupSizes : public ::testing::TestWithParam<SizesCase> {};

TEST_P(NorixpackSetupSizes, AreRecordedInTheProfileAndVerified) {
    const SizesCase& c = GetParam();
    ScratchFolder scratch;
    SetupInputs inputs(scratch);
    // Beside bin\ and update\: folders two and three deep, and an empty one.
    const fs::path product = scratch / "product";
    fs::create_directories(product / "bin" / "tools" / "deep");
    fs::create_directories(product / "empty");
    WriteFileString(product / "bin" / "tools" / "y.txt", "yy");
    WriteFileString(product / "bin" / "tools" / "deep" / "x.dat", AsString(TextLike(30000, 2)));
    WriteFileString(scratch / "given.ini", c.profile);
    const std::string installed = std::to_string(FileBytesBelow(product));
    const std::string expansion = std::to_string(FolderArchiveBytesBelow(product, scratch.Path()));

    std::vector<std::string> args = inputs.Arguments("setup.exe");
    SetupInputs::Replace(args, "--profile", (scratch / "given.ini").string());
    if (c.readyArchive) {
        ASSERT_EQ(RunNorixpack({"archive", product.string(), (scratch / "product.nzip").string()}).exitCode, 0);
        SetupInputs::Replace(args, "--product", (scratch / "product.nzip").string());
    }
    const RunResult packed = RunNorixpack(args);
    ASSERT_EQ(packed.exitCode, 0) << packed.errorOutput;
    EXPECT_EQ(PackedProfile(ReadFileString(scratch / "setup.exe")),
              ReplaceAll(ReplaceAll(c.expected, "{I}", installed), "{E}", expansion));

    const RunResult verified = RunNorixpack({"verify", (scratch / "setup.exe").string()});
    EXPECT_EQ(verified.exitCode, 0) << verified.errorOutput;
    EXPECT_NE(verified.output.find("\nsizes:     InstalledSize=" + installed + ", ExpansionSize=" + expansion + "\n"),
              std::string::npos)
        << verified.output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NorixpackSetupSizes,
    ::testing::Values(
        SizesCase{"product folder with nested sub-folders", false, "[brimset]\r\nmain=NORIX.exe\r\n",
                  "[brimset]\r\nmain=NORIX.exe\r\n[setup]\r\nInstalledSize={I}\r\nExpansionSize={E}\r\n"},
        SizesCase{"ready-made product archive", true, "[brimset]\r\nmain=NORIX.exe\r\n",
                  "[brimset]\r\nmain=NORIX.exe\r\n[setup]\r\nInstalledSize={I}\r\nExpansionSize={E}\r\n"},
        SizesCase{"stale sizes replaced, the section's other keys kept", false,
                  "[setup]\r\nExpansionSize=1\r\nLanguage=0x0804\r\ninstalledsize = 999999999\r\n\r\n"
                  "[brimset]\r\nmain=NORIX.exe\r\n",
                  "[setup]\r\nExpansionSize={E}\r\nLanguage=0x0804\r\ninstalledsize={I}\r\n\r\n"
                  "[brimset]\r\nmain=NORIX.exe\r\n"},
        SizesCase{"line ends of LF alone kept", true, "[brimset]\nmain=NORIX.exe\n",
                  "[brimset]\nmain=NORIX.exe\n[setup]\nInstalledSize={I}\nExpansionSize={E}\n"}));

}  // namespace
}  // namespace norix::testing
