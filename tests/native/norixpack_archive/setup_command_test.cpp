/*
 * Runs norixpack setup on small generated inputs and checks the result byte by byte. One test
 * takes a finished setup apart into stub, payload members and header fields and compares each with
 * its source. A table of single faults checks that a bad input is refused with a message naming it
 * and without any output. The remaining tests compare builds with different thread counts and
 * check option errors. Every test makes its own scratch folder first and the inputs in it second,
 * since the arguments refer to files in that folder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/payload_trailer.h"
#include "formats/pe_image.h"
#include "tests/support/norixpack_runner.h"
#include "setup_fixture.h"
#include "tests/support/pe_builder.h"
#include "tests/support/sample_data.h"

namespace norix::testing {
namespace {

namespace fs = std::filesystem;
using norix::formats::kPayloadMemberCount;

using norix::formats::ReaderOver;

// The expected members are made separately, by the archive command and from the input files, so
// the setup is not compared with anything it produced itself.
TEST(NorixpackSetup, WritesTheStubReadyForSigningThenMembersThreeToZeroAndTheMarker) {
    ScratchFolder scratch;
    SetupInputs inputs(scratch);
    // A stub that was signed on its own: its table goes, since it would not cover the payload.
    Bytes signedStub = AsBytes(ReadFileString(scratch / "NORIXInstall.exe"));
    // The made-up signature table starts where the stub ended before. Its 24 bytes are 0xCE, so
    // any of them left in the setup would stand out from the zeros expected there.
    const std::uint32_t tableAt = static_cast<std::uint32_t>(signedStub.size());
    signedStub.insert(signedStub.end(), 24, 0xCE);
    norix::testing::SetCertificateTable(signedStub, tableAt, 24);
    WriteFileString(scratch / "signed-stub.exe", AsString(signedStub));
    std::vector<std::string> args = inputs.Arguments("setup.exe");
    SetupInputs::Replace(args, "--stub", (scratch / "signed-stub.exe").string());

    const RunResult result = RunNorixpack(args);
    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_NE(result.output.find("3 files in 2 folders"), std::string::npos) << result.output;
    // setup must embed the same bytes that archive writes for these folders. Both archives go
    // beside the folders and not into them, so they do not become part of what is packed.
    ASSERT_EQ(RunNorixpack({"archive", (scratch / "lang").string(), (scratch / "lang.nzip").string()}).exitCode, 0);
    ASSERT_EQ(RunNorixpack({"archive", (scratch / "product").string(), (scratch / "product.nzip").string()}).exitCode, 0);

    const std::string file = ReadFileString(scratch / "setup.exe");
    norix::formats::PayloadMemberLocation members[kPayloadMemberCount];
    ASSERT_EQ(norix::formats::LocatePayload(file.size(), ReaderOver(file), members), norix::formats::PayloadStatus::Ok);
    // Indexed by member number: 0 product, 1 languages, 2 library, 3 profile. In the file member 3
    // comes first, right behind the stub.
    const std::string expected[kPayloadMemberCount] = {ReadFileString(scratch / "product.nzip"), ReadFileString(scratch / "lang.nzip"),
                                                       ReadFileString(scratch / "norixcpr.dll"), ReadFileString(scratch / "default.ini")};
    // Product, languages and library are compared over their stored length, so a missing or
    // surplus byte fails. For the profile only the part that came from the input is compared.
    for (int i = 0; i < kPayloadMemberCount; ++i) {
        // The profile is followed by the install's sizes (setup_sizes_test.cpp).
        const std::size_t compared = i == norix::formats::ProfileMember ? expected[i].size() : members[i].length;
        EXPECT_EQ(file.substr(members[i].offset, compared), expected[i]) << "member " << i;
    }

    // A signing tool appends its 8-byte aligned table right behind the marker.
    EXPECT_EQ(file.size() % 8, 0u);
    norix::formats::PeImage image;
    ASSERT_TRUE(norix::formats::ReadPeImage(file.size(), ReaderOver(file), image));
    EXPECT_EQ(image.certificateOffset, 0u);
    EXPECT_EQ(image.certificateSize, 0u);
    // Summed over the complete file, because the payload behind the stub counts too. A checksum
    // taken over from the stub would not match.
    norix::formats::PeChecksum checksum(image.checksumFieldOffset);
    checksum.Add(reinterpret_cast<const unsigned char*>(file.data()), file.size());
    EXPECT_EQ(norix::testing::PeHeaderChecksum(AsBytes(file)), checksum.Finish());
    // The stub's own bytes, less the table, its entry and checksum, then zeros up to member 3.
    const std::string stub = file.substr(0, members[3].offset);
    // Must hold before the comparisons below, which cut the stub at tableAt and subtract it from
    // the size.
    ASSERT_GE(stub.size(), tableAt);
    // The DOS header takes 0x40 bytes and must be unchanged. The stretch from there to 0x200 is
    // left out, since the checksum and the certificate entry in the headers are rewritten. From
    // 0x200 up to tableAt the bytes must match again.
    EXPECT_EQ(stub.substr(0, 0x40), AsString(signedStub).substr(0, 0x40));
    EXPECT_EQ(stub.substr(0x200, tableAt - 0x200), AsString(signedStub).substr(0x200, tableAt - 0x200));
    EXPECT_EQ(stub.substr(tableAt), std::string(stub.size() - tableAt, '\0'));
}

// One faulty input: a valid command line in which the value of a single option is replaced.
struct Refusal {
    const char* what;
    const char* option;      // the option whose value is replaced
    const char* value;       // relative to the scratch folder
    const char* errorPart;   // expected in the message
};

class NorixpackSetupRefusal : public ::testing::TestWithParam<Refusal> {};

// All the faulty files are made for every case, and the case picks one of them by name. Files that
// are not named in the arguments have no influence on the run.
TEST_P(NorixpackSetupRefusal, ExplainsAndLeavesNoOutput) {
    const Refusal& refusal = GetParam();
    ScratchFolder scratch;
    SetupInputs inputs(scratch);
    WriteFileString(scratch / "empty.ini", "");
    WriteFileString(scratch / "no-main.ini", "[brimset]\r\nname=NORIX.exe\r\n");
    // Here the key exists, but nothing is left of its value once .exe is taken away, so it gives
    // no brand name. The profile above lacks the key altogether.
    WriteFileString(scratch / "short-main.ini", "[brimset]\r\nmain=.exe\r\n");
    // A sparse file: larger than a payload may be, without using the disk.
    { std::FILE* f = std::fopen((scratch / "huge.nzip").c_str(), "wb"); std::fclose(f); }
    // 3 << 30 is 3221225472 bytes, above the 2 GiB limit named in the message. The shift needs the
    // 64-bit literal, as the result does not fit a 32-bit int.
    fs::resize_file(scratch / "huge.nzip", (3ull << 30));
    using norix::testing::BuildPeImage;
    // Each of the three libraries is wrong in one respect only: the first in its machine type, the
    // second in lacking UnCompressFile, the third in being a program and not a DLL.
    WriteFileString(scratch / "x86.dll", AsString(BuildPeImage(norix::formats::kMachineI386, true, norix::testing::LibraryExports())));
    WriteFileString(scratch / "no-export.dll", AsString(BuildPeImage(norix::formats::kMachineAmd64, true, {"CompressFile"})));
    WriteFileString(scratch / "program.dll", AsString(BuildPeImage(norix::formats::kMachineAmd64, false, norix::testing::LibraryExports())));
    // Starts with the MZ mark of a program, so looking at the first two bytes is not enough to
    // refuse it.
    WriteFileString(scratch / "text.exe", "MZ but no PE header");
    fs::create_directories(scratch / "lang-two");
    WriteFileString(scratch / "lang-two" / "0x0809.ini", LanguageFile("hello"));
    WriteFileString(scratch / "lang-two" / "0x0404.ini", LanguageFile("hello"));
    fs::create_directories(scratch / "lang-utf8");
    // A full copy of the valid set, in which one file is then replaced, so no missing file can
    // cause the refusal.
    fs::copy(scratch / "lang", scratch / "lang-utf8", fs::copy_options::recursive);
    // The six bytes before FF are UTF-8 but would also pass as three GBK pairs. FF can begin no
    // GBK character, so it is the byte that makes the text invalid.
    WriteFileString(scratch / "lang-utf8" / "0x0804.ini", LanguageFile("\xE4\xBD\xA0\xE5\xA5\xBD\xFF"));
    fs::create_directories(scratch / "lang-short");
    fs::copy(scratch / "lang", scratch / "lang-short", fs::copy_options::recursive);
    std::string cut = LanguageFile("hello");
    // Ends the file just before message 27 and leaves the earlier messages as they are.
    WriteFileString(scratch / "lang-short" / "0x0404.ini", cut.substr(0, cut.find("27=")));
    WriteFileString(scratch / "damaged.nzip", "BZh1 not really");

    std::vector<std::string> args = inputs.Arguments("setup.exe");
    // The value is joined to the scratch folder for every option, so with -o it becomes the output
    // path.
    SetupInputs::Replace(args, refusal.option, (scratch / refusal.value).string());
    const RunResult result = RunNorixpack(args);
    EXPECT_EQ(result.exitCode, 1) << refusal.what;
    EXPECT_NE(result.errorOutput.find(refusal.errorPart), std::string::npos) << refusal.what << ": " << result.errorOutput;
    // The message must contain the file at fault besides the reason.
    EXPECT_NE(result.errorOutput.find(refusal.value), std::string::npos) << refusal.what << ": " << result.errorOutput;
    EXPECT_FALSE(fs::exists(scratch / "setup.exe")) << refusal.what;
    for (const auto& entry : fs::directory_iterator(scratch.Path()))
        EXPECT_EQ(entry.path().string().find("partial"), std::string::npos) << entry.path();
    // Matters for the cases where -o names the library: the refusal has to come before the output
    // is opened, or the input would be overwritten. The expected bytes are built anew and not read
    // from the folder.
    EXPECT_EQ(ReadFileString(scratch / "norixcpr.dll"), AsString(norix::testing::BuildPeImage(
                                                      norix::formats::kMachineAmd64, true, norix::testing::LibraryExports())))
        << refusal.what;
}

// The last case reaches the library through lang/.., so comparing the two paths as text would not
// find that output and input are the same file.
INSTANTIATE_TEST_SUITE_P(
    Cases, NorixpackSetupRefusal,
    ::testing::Values(Refusal{"missing profile", "--profile", "nowhere.ini", "missing"},
                      Refusal{"empty profile", "--profile", "empty.ini", "empty"},
                      Refusal{"profile without [brimset] main", "--profile", "no-main.ini", "no key main"},
                      Refusal{"profile whose main gives no brand", "--profile", "short-main.ini", "no brand name"},
                      Refusal{"missing stub", "--stub", "nowhere.exe", "nowhere.exe"},
                      Refusal{"stub that is no PE program", "--stub", "text.exe", "not a Windows PE program"},
                      Refusal{"library of another machine type", "--library", "x86.dll", "built for x86"},
                      Refusal{"library without UnCompressFile", "--library", "no-export.dll", "does not export UnCompressFile"},
                      Refusal{"library that is a program", "--library", "program.dll", "not a DLL"},
                      Refusal{"language set without 0x0804.ini", "--languages", "lang-two", "no 0x0804.ini"},
                      Refusal{"language file that is not GBK", "--languages", "lang-utf8", "not GBK text"},
                      Refusal{"language file without message 27", "--languages", "lang-short", "lacks message 27"},
                      Refusal{"damaged product archive", "--product", "damaged.nzip", "damaged.nzip"},
                      Refusal{"oversized product", "--product", "huge.nzip", "2 GiB"},
                      Refusal{"output is the library", "-o", "norixcpr.dll", "also an input"},
                      Refusal{"output is the library by another spelling", "-o", "lang/../norixcpr.dll",
                              "also an input"}));

// Archives and setups built on several threads are the one-thread bytes; the
// product holds files of several blocks each, so that the blocks are coded in
// parallel, also inside a sub-folder's archive.
TEST(NorixpackSetup, ThreadsOptionKeepsArchiveAndSetupBytes) {
    ScratchFolder scratch;
    SetupInputs inputs(scratch);
    WriteFileString(scratch / "product" / "big.txt", AsString(norix::testing::TextLike(450000, 3)));
    WriteFileString(scratch / "product" / "bin" / "big.bin", AsString(norix::testing::BinaryLike(330000, 4)));
    const std::string product = (scratch / "product").string();
    ASSERT_EQ(RunNorixpack({"archive", "-j", "1", product, (scratch / "one.nzip").string()}).exitCode, 0);
    std::vector<std::string> setupArgs = inputs.Arguments("one.exe");
    // Inserted behind the first element, because the command word has to stay in front of its
    // options.
    setupArgs.insert(setupArgs.begin() + 1, {"--threads", "1"});
    ASSERT_EQ(RunNorixpack(setupArgs).exitCode, 0);
    const std::string oneArchive = ReadFileString(scratch / "one.nzip");
    const std::string oneSetup = ReadFileString(scratch / "one.exe");
    // Covers the short form, the long form with an equals sign, and no option at all, where the
    // program picks the number of threads.
    for (const std::vector<std::string>& option : std::vector<std::vector<std::string>>{{"-j", "2"}, {"--threads=3"}, {}}) {
        const std::string name = option.empty() ? "default" : option[0];
        SCOPED_TRACE(name);
        std::vector<std::string> archive = {"archive"};
        archive.insert(archive.end(), option.begin(), option.end());
        archive.insert(archive.end(), {product, (scratch / "many.nzip").string()});
        ASSERT_EQ(RunNorixpack(archive).exitCode, 0);
        EXPECT_TRUE(ReadFileString(scratch / "many.nzip") == oneArchive);
        std::vector<std::string> setup = inputs.Arguments("many.exe");
        setup.insert(setup.begin() + 1, option.begin(), option.end());
        const RunResult run = RunNorixpack(setup);
        ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
        EXPECT_TRUE(ReadFileString(scratch / "many.exe") == oneSetup);
        // Removed so that the next round cannot compare a setup left over from this one.
        fs::remove(scratch / "many.exe");
    }
    // Zero threads are refused. The message speaks of --threads even though the short form was
    // given.
    const RunResult bad = RunNorixpack({"archive", "-j", "0", product, (scratch / "bad.nzip").string()});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.errorOutput.find("--threads takes a number"), std::string::npos) << bad.errorOutput;
}

TEST(NorixpackSetup, UnknownOptionAndMissingOptionAreUsageErrors) {
    ScratchFolder scratch;
    SetupInputs inputs(scratch);
    std::vector<std::string> args = inputs.Arguments("setup.exe");
    std::vector<std::string> unknown = args;
    unknown.push_back("--colour");
    unknown.push_back("red");
    EXPECT_NE(RunNorixpack(unknown).errorOutput.find("unknown option --colour"), std::string::npos);
    // Relies on Arguments putting -o and its path at the end.
    std::vector<std::string> missing(args.begin(), args.end() - 2);  // no -o
    const RunResult result = RunNorixpack(missing);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errorOutput.find("usage"), std::string::npos);
}

}  // namespace
}  // namespace norix::testing
