#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/payload_trailer.h"
#include "norixpack_runner.h"

namespace norixpack_test {
namespace {

namespace fs = std::filesystem;
using norix::formats::kPayloadMemberCount;

// The inputs of one setup: stub, library, profile, a languages folder and a product archive.
struct SetupInputs {
    explicit SetupInputs(const ScratchFolder& scratch) : root(scratch.Path()) {
        WriteFile(root / "NORIXInstall.exe", "MZ stub image");
        WriteFile(root / "norixcpr.dll", "MZ library image");
        WriteFile(root / "default.ini", "[brimset]\r\nmain=NORIX.exe\r\n");
        fs::create_directories(root / "lang");
        WriteFile(root / "lang" / "0x0809.ini", "[Messages]\r\n1=hello\r\n");
        WriteFile(root / "product.nzip", "pretend this is a product archive");
    }

    std::vector<std::string> Arguments(const fs::path& output) const {
        return {"setup",       (root / "NORIXInstall.exe").string(), "--library", (root / "norixcpr.dll").string(),
                "--profile",   (root / "default.ini").string(),      "--languages", (root / "lang").string(),
                "--product",   (root / "product.nzip").string(),     "-o",        output.string()};
    }

    fs::path root;
};

std::vector<std::string> WithStubOption(std::vector<std::string> args) {
    args.insert(args.begin() + 1, "--stub");
    return args;
}

TEST(NorixpackSetup, WritesStubThenMembersThreeToZeroAndTheMarker) {
    ScratchFolder scratch;
    SetupInputs inputs(scratch);
    const RunResult result = RunNorixpack(WithStubOption(inputs.Arguments(scratch / "setup.exe")));
    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
    ASSERT_EQ(RunNorixpack({"archive", (scratch / "lang").string(), (scratch / "lang.nzip").string()}).exitCode, 0);

    const std::string file = ReadFile(scratch / "setup.exe");
    const norix::formats::PayloadByteReader read = [&file](std::uint64_t offset, unsigned char* buffer, std::size_t size) {
        if (offset > file.size() || size > file.size() - offset) return false;
        std::memcpy(buffer, file.data() + offset, size);
        return true;
    };
    norix::formats::PayloadMemberLocation members[kPayloadMemberCount];
    ASSERT_EQ(norix::formats::LocatePayload(file.size(), read, members), norix::formats::PayloadStatus::Ok);
    const std::string expected[kPayloadMemberCount] = {ReadFile(scratch / "product.nzip"), ReadFile(scratch / "lang.nzip"),
                                                       ReadFile(scratch / "norixcpr.dll"), ReadFile(scratch / "default.ini")};
    for (int i = 0; i < kPayloadMemberCount; ++i)
        EXPECT_EQ(file.substr(members[i].offset, members[i].length), expected[i]) << "member " << i;
    EXPECT_EQ(file.substr(0, members[3].offset), "MZ stub image");
}

struct Refusal {
    const char* what;
    const char* option;      // the argument after which the value is replaced
    const char* value;       // relative to the scratch folder
    const char* errorPart;   // expected in the message
};

class NorixpackSetupRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(NorixpackSetupRefusal, ExplainsAndLeavesNoOutput) {
    const Refusal& refusal = GetParam();
    ScratchFolder scratch;
    SetupInputs inputs(scratch);
    WriteFile(scratch / "empty.ini", "");
    // A sparse file: larger than a payload may be, without using the disk.
    { std::FILE* f = std::fopen((scratch / "huge.nzip").c_str(), "wb"); std::fclose(f); }
    fs::resize_file(scratch / "huge.nzip", (3ull << 30));

    std::vector<std::string> args = WithStubOption(inputs.Arguments(scratch / "setup.exe"));
    const auto at = std::find(args.begin(), args.end(), refusal.option);
    ASSERT_NE(at, args.end());
    *(at + 1) = (scratch / refusal.value).string();

    const RunResult result = RunNorixpack(args);
    EXPECT_EQ(result.exitCode, 1) << refusal.what;
    EXPECT_NE(result.errorOutput.find(refusal.errorPart), std::string::npos) << refusal.what << ": " << result.errorOutput;
    EXPECT_FALSE(fs::exists(scratch / "setup.exe")) << refusal.what;
    for (const auto& entry : fs::directory_iterator(scratch.Path()))
        EXPECT_EQ(entry.path().string().find("partial"), std::string::npos) << entry.path();
    EXPECT_EQ(ReadFile(scratch / "norixcpr.dll"), "MZ library image") << refusal.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NorixpackSetupRefusal,
    ::testing::Values(Refusal{"missing profile", "--profile", "nowhere.ini", "missing"},
                      Refusal{"empty profile", "--profile", "empty.ini", "empty"},
                      Refusal{"missing stub", "--stub", "nowhere.exe", "nowhere.exe"},
                      Refusal{"oversized product", "--product", "huge.nzip", "2 GiB"},
                      Refusal{"output is the library", "-o", "norixcpr.dll", "also an input"},
                      Refusal{"output is the library by another spelling", "-o", "lang/../norixcpr.dll",
                              "also an input"}));

TEST(NorixpackSetup, UnknownOptionAndMissingOptionAreUsageErrors) {
    ScratchFolder scratch;
    SetupInputs inputs(scratch);
    std::vector<std::string> args = WithStubOption(inputs.Arguments(scratch / "setup.exe"));
    std::vector<std::string> unknown = args;
    unknown.push_back("--colour");
    unknown.push_back("red");
    EXPECT_NE(RunNorixpack(unknown).errorOutput.find("unknown option --colour"), std::string::npos);
    std::vector<std::string> missing(args.begin(), args.end() - 2);  // no -o
    const RunResult result = RunNorixpack(missing);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errorOutput.find("usage"), std::string::npos);
}

}  // namespace
}  // namespace norixpack_test
