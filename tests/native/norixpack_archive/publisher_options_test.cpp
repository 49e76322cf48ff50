// norixpack setup with the publisher's details: the stub's version resource
// and icon replaced, the profile's [uninstall] entry in its own encoding, and
// every way the options can be wrong refused with one line and no output.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/icon_file.h"
#include "formats/payload_trailer.h"
#include "formats/pe_resources.h"
#include "formats/utf16_text.h"
#include "formats/version_resource.h"
#include "setup_fixture.h"
#include "tests/support/gbk_text.h"
#include "tests/support/pe_builder.h"

namespace norix::testing {
namespace {

namespace fs = std::filesystem;
namespace fmt = norix::formats;

// Gives the resources of one numeric type in the order they have in the setup. Types that go by a
// name are skipped, since their id says nothing. The pointers lead into setup.resources, so the
// setup must outlive the result.
std::vector<const fmt::Resource*> OfType(const BuiltSetup& setup, std::uint16_t type) {
    std::vector<const fmt::Resource*> found;
    for (const fmt::Resource& r : setup.resources)
        if (!r.type.isNamed && r.type.id == type) found.push_back(&r);
    return found;
}

// Converts the value to UTF-8 so that it can be compared with plain string literals.
std::string VersionString(const fmt::VersionInfo& info, const std::u16string& key) {
    return fmt::Utf8FromUtf16(fmt::VersionStringValue(info, key));
}

// Builds a setup with the publisher options, reads its resources back, and then checks that verify
// reports the same details from the finished file.
TEST(NorixpackSetupPublisher, ReplacesVersionAndIconKeepsTheRestAndVerifyShowsThem) {
    ScratchFolder scratch;
    SetupInputs inputs(scratch);
    const RunResult result = RunNorixpack(PublisherArguments(scratch, inputs));
    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
    const BuiltSetup setup = ReadSetup(scratch / "setup.exe");

    // Ready for signing as any setup: no certificate entry, the checksum right, 8-byte multiple.
    EXPECT_EQ(setup.header.certificateOffset, 0u);
    EXPECT_EQ(setup.file.size() % 8, 0u);
    // The sum leaves out the header field that stores it, hence the field's offset. The result
    // must equal the value stored in the file, payload included.
    fmt::PeChecksum checksum(setup.header.checksumFieldOffset);
    checksum.Add(setup.file.data(), setup.file.size());
    EXPECT_EQ(PeHeaderChecksum(setup.file), checksum.Finish());

    // Not touched by any option, so the stub's manifest must come through the rebuilt resources
    // once and byte for byte.
    ASSERT_EQ(OfType(setup, fmt::kResourceTypeManifest).size(), 1u);
    EXPECT_EQ(AsString(OfType(setup, fmt::kResourceTypeManifest)[0]->data), kManifest);
    ASSERT_EQ(OfType(setup, fmt::kResourceTypeVersion).size(), 1u);
    fmt::VersionInfo info;
    ASSERT_TRUE(fmt::ReadVersionResource(OfType(setup, fmt::kResourceTypeVersion)[0]->data, info));
    // The binary version has four numbers, so 2.4.1 is filled up with a 0. The FileVersion and
    // ProductVersion strings below keep the text as it was given.
    EXPECT_EQ(info.fileVersion, (fmt::VersionNumber{2, 4, 1, 0}));
    EXPECT_EQ(info.productVersion, (fmt::VersionNumber{2, 4, 1, 0}));
    const std::pair<std::u16string, std::string> strings[] = {
        {u"CompanyName", "Example Co"}, {u"ProductName", "Demo"},       {u"FileDescription", "Demo Setup"},
        {u"FileVersion", "2.4.1"},      {u"ProductVersion", "2.4.1"},   {u"OriginalFilename", "setup.exe"},
        {u"InternalName", "setup"},     {u"LegalCopyright", ""}};
    for (const auto& [key, value] : strings) EXPECT_EQ(VersionString(info, key), value) << fmt::Utf8FromUtf16(key);

    std::vector<fmt::IconImage> icon;
    // An empty message means success.
    ASSERT_EQ(fmt::ReadIconFile(AsBytes(ReadFileString(NORIX_PUBLISHER_ICON)), icon), "");
    const std::vector<const fmt::Resource*> images = OfType(setup, fmt::kResourceTypeIcon);
    ASSERT_EQ(images.size(), icon.size());
    // The images are stored in the order of the icon file with ids counting from 1. The group
    // resource refers to them by these ids, which is why it is compared with one built for a first
    // id of 1.
    for (std::size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i]->name.id, i + 1);
        EXPECT_EQ(images[i]->data, icon[i].data);
    }
    ASSERT_EQ(OfType(setup, fmt::kResourceTypeGroupIcon).size(), 1u);
    EXPECT_EQ(OfType(setup, fmt::kResourceTypeGroupIcon)[0]->data, fmt::BuildGroupIcon(icon, 1));
    // The publisher's details alone must not add the section to the profile; that takes
    // --uninstall-entry.
    EXPECT_EQ(setup.profile.find("[uninstall]"), std::string::npos);

    const RunResult verified = RunNorixpack({"verify", (scratch / "setup.exe").string()});
    EXPECT_EQ(verified.exitCode, 0) << verified.errorOutput;
    // The leading line break ties the match to the start of a line, the closing one to its end, so
    // additional text on the line fails too.
    EXPECT_NE(verified.output.find("\nversion:   2.4.1.0, FileVersion \"2.4.1\", ProductName \"Demo\", CompanyName "
                                   "\"Example Co\", FileDescription \"Demo Setup\"\n"),
              std::string::npos)
        << verified.output;
    EXPECT_NE(verified.output.find("\nicons:     16x16, 32x32, 48x48, 256x256\n"), std::string::npos) << verified.output;
    EXPECT_EQ(verified.output.find("uninstall:"), std::string::npos) << verified.output;
}

// The output name has a second dot and an extension in capitals. Only the last extension may go,
// so InternalName is Demo-2.4 and not Demo.
TEST(NorixpackSetupPublisher, DescriptionAndCopyrightTakeTheirPlaceInTheStringTable) {
    ScratchFolder scratch;
    SetupInputs inputs(scratch);
    std::vector<std::string> args = PublisherArguments(scratch, inputs);
    SetupInputs::Replace(args, "-o", (scratch / "Demo-2.4.EXE").string());
    args.insert(args.end(), {"--description", "Installs Demo", "--copyright", "\xC2\xA9 2024 Example"});
    const RunResult result = RunNorixpack(args);
    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
    const BuiltSetup setup = ReadSetup(scratch / "Demo-2.4.EXE");
    fmt::VersionInfo info;
    ASSERT_TRUE(fmt::ReadVersionResource(OfType(setup, fmt::kResourceTypeVersion)[0]->data, info));
    EXPECT_EQ(VersionString(info, u"FileDescription"), "Installs Demo");
    EXPECT_EQ(VersionString(info, u"LegalCopyright"), "\xC2\xA9 2024 Example");
    EXPECT_EQ(VersionString(info, u"OriginalFilename"), "Demo-2.4.EXE");
    EXPECT_EQ(VersionString(info, u"InternalName"), "Demo-2.4");
}

// Without publisher options the resources must not be rebuilt at all: the start of the setup has
// to be the stub, byte for byte, apart from the checksum.
TEST(NorixpackSetupPublisher, WithoutTheOptionsTheStubStaysAsItIs) {
    ScratchFolder scratch;
    SetupInputs inputs(scratch);
    std::vector<std::string> args = PublisherArguments(scratch, inputs);
    // Takes off the last eight arguments, which are --name, --version, --publisher and --icon with
    // their values. This relies on PublisherArguments putting them at the end.
    args.resize(args.size() - 8);
    ASSERT_EQ(RunNorixpack(args).exitCode, 0);
    const Bytes stub = ResourceStub();
    Bytes written = AsBytes(ReadFileString((scratch / "setup.exe").string()));
    // Keeps only the part that comes from the stub; the payload lies behind it.
    written.resize(stub.size());
    fmt::PeImage header;
    ASSERT_TRUE(fmt::ReadPeImage(stub.size(), fmt::ReaderOver(stub), header));
    // The header checksum covers the whole setup and so differs from the stub's. Its four bytes
    // are zeroed before the comparison, which therefore expects zeros in the stub's field.
    std::fill_n(written.begin() + static_cast<std::ptrdiff_t>(header.checksumFieldOffset), 4, 0);
    // Compared inside EXPECT_TRUE so that a failure does not print both byte arrays.
    EXPECT_TRUE(written == stub);
}

// One way to spoil a valid command line. change edits the arguments in place and may also write
// files into the scratch folder; reported is a part of the expected error line.
struct OptionFault {
    const char* what;
    std::function<void(std::vector<std::string>&, const ScratchFolder&)> change;
    const char* reported;
};

// Removes an option together with its value. The option must be present and followed by a value,
// since two elements are erased from where it is found.
void Drop(std::vector<std::string>& args, const std::string& option) {
    const auto at = std::find(args.begin(), args.end(), option);
    args.erase(at, at + 2);
}

class NorixpackSetupPublisherRefusal : public ::testing::TestWithParam<OptionFault> {};

// Every case begins with complete, valid arguments and makes its one change, so the refusal
// belongs to that change. The folder is also searched for names with "partial", so that no
// half-written output stays behind under another name.
TEST_P(NorixpackSetupPublisherRefusal, IsOneLineAndLeavesNoOutput) {
    ScratchFolder scratch;
    SetupInputs inputs(scratch);
    std::vector<std::string> args = PublisherArguments(scratch, inputs);
    GetParam().change(args, scratch);
    ExpectOneLineRefusal(RunNorixpack(args), GetParam().reported, scratch / "setup.exe");
    for (const auto& entry : fs::directory_iterator(scratch.Path()))
        EXPECT_EQ(entry.path().string().find("partial"), std::string::npos) << entry.path();
}

// CaseName turns the description into the name of the test, because GoogleTest allows no spaces
// there.
INSTANTIATE_TEST_SUITE_P(
    Cases, NorixpackSetupPublisherRefusal,
    ::testing::Values(
        OptionFault{"no icon", [](auto& a, auto&) { Drop(a, "--icon"); }, "together; missing --icon"},
        OptionFault{"a description alone",
                    [](auto& a, auto&) {
                        // With the four publisher options and their values gone, a lone
                        // --description must be answered with the names of all four.
                        a.resize(a.size() - 8);
                        a.insert(a.end(), {"--description", "x"});
                    },
                    "missing --name, --version, --publisher, --icon"},
        OptionFault{"a quiet switch without the entry",
                    [](auto& a, auto&) { a.insert(a.end(), {"--uninstall-quiet-switch", "/S"}); },
                    "--uninstall-quiet-switch goes with --uninstall-entry"},
        OptionFault{"a version with a letter", [](auto& a, auto&) { SetupInputs::Replace(a, "--version", "2.x"); },
                    "--version '2.x' is no version"},
        OptionFault{"a version of five numbers",
                    [](auto& a, auto&) { SetupInputs::Replace(a, "--version", "1.2.3.4.5"); }, "is no version"},
        OptionFault{"a version number past 65535",
                    [](auto& a, auto&) { SetupInputs::Replace(a, "--version", "2.70000"); }, "is no version"},
        OptionFault{"a name of two lines", [](auto& a, auto&) { SetupInputs::Replace(a, "--name", "Demo\nTwo"); },
                    "--name holds a line break"},
        OptionFault{"an empty publisher", [](auto& a, auto&) { SetupInputs::Replace(a, "--publisher", ""); },
                    "--publisher is empty"},
        OptionFault{"a name given twice", [](auto& a, auto&) { a.insert(a.end(), {"--name", "Other"}); },
                    "option --name given twice"},
        OptionFault{"an icon that is none",
                    [](auto& a, auto& s) { SetupInputs::Replace(a, "--icon", (s / "default.ini").string()); },
                    "not an icon file"},
        OptionFault{"an icon cut short",
                    [](auto& a, auto& s) {
                        // The first 2000 bytes keep the start of the icon file but not all of the
                        // image data it points to. The message must give this shortened size.
                        WriteFileString(s / "cut.ico", ReadFileString(NORIX_PUBLISHER_ICON).substr(0, 2000));
                        SetupInputs::Replace(a, "--icon", (s / "cut.ico").string());
                    },
                    "lies outside the icon file of 2000 bytes"},
        OptionFault{"a missing icon",
                    [](auto& a, auto& s) { SetupInputs::Replace(a, "--icon", (s / "none.ico").string()); },
                    "--icon '"},
        OptionFault{"a stub without resources",
                    [](auto& a, auto& s) { SetupInputs::Replace(a, "--stub", (s / "NORIXInstall.exe").string()); },
                    "the program has no resource section"},
        OptionFault{"a name a GBK profile cannot hold",
                    [](auto& a, auto&) {
                        // U+1F600 has no code in GBK. The version resource could hold it as
                        // UTF-16, so the name only becomes a fault once --uninstall-entry asks for
                        // it to be written into the GBK profile.
                        SetupInputs::Replace(a, "--name", "Demo \xF0\x9F\x98\x80");
                        a.push_back("--uninstall-entry");
                    },
                    "GBK profile cannot hold; give a UTF-8 profile"}),
    [](const ::testing::TestParamInfo<OptionFault>& info) { return CaseName(info.param.what); });

// The new section follows the profile it is added to, in its encoding and in its line ends. The
// first profile is GBK with CRLF; the second starts with a UTF-8 byte order mark and uses LF, and
// its name includes a character that GBK lacks.
TEST(NorixpackSetupPublisher, UninstallEntryIsWrittenInTheProfilesEncoding) {
    const std::string name = "\xE7\xBD\x91\xE7\xBB\x9C\xE7\x94\xB5\xE8\xAF\x9D";  // 网络电话
    const std::string emoji = "\xF0\x9F\x98\x80";
    const struct {
        const char* what;
        std::string profile;
        std::string name;
        std::vector<std::string> options;
        std::string section;  // as the profile member holds it
    } cases[] = {
        {"GBK profile", "[brimset]\r\nmain=NORIX.exe\r\n", name, {"--uninstall-quiet-switch", "/S"},
         "[uninstall]\r\nDisplayName=" + ToGbk(name) +
             "\r\nDisplayVersion=2.4.1\r\nPublisher=Example Co\r\nQuietSwitch=/S\r\n"},
        {"UTF-8 profile", "\xEF\xBB\xBF[brimset]\nmain=NORIX.exe\n", name + " " + emoji, {},
         "[uninstall]\nDisplayName=" + name + " " + emoji + "\nDisplayVersion=2.4.1\nPublisher=Example Co\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        SetupInputs inputs(scratch);
        // Replaces the fixture's profile under the same name, so the arguments need no change for
        // it.
        WriteFileString(scratch / "default.ini", c.profile);
        std::vector<std::string> args = PublisherArguments(scratch, inputs);
        SetupInputs::Replace(args, "--name", c.name);
        args.push_back("--uninstall-entry");
        // QuietSwitch appears only in the case that passes --uninstall-quiet-switch; the other
        // expected section has no such line.
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult result = RunNorixpack(args);
        ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
        const BuiltSetup setup = ReadSetup(scratch / "setup.exe");
        // The original profile must remain unchanged at the front of the member, and the section
        // must follow it directly. Anything after the section is left open by the search.
        EXPECT_EQ(setup.profile.substr(0, c.profile.size()), c.profile);
        EXPECT_NE(setup.profile.find(c.profile + c.section), std::string::npos) << setup.profile;

        const RunResult verified = RunNorixpack({"verify", (scratch / "setup.exe").string()});
        EXPECT_EQ(verified.exitCode, 0) << verified.errorOutput;
        // Shown in the terminal's encoding (UTF-8 here) whatever the profile's.
        EXPECT_NE(verified.output.find("\nuninstall: DisplayName \"" + c.name + "\", DisplayVersion \"2.4.1\", "
                                       "Publisher \"Example Co\""),
                  std::string::npos)
            << verified.output;
    }
}

}  // namespace
}  // namespace norix::testing
