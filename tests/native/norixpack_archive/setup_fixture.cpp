#include "setup_fixture.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include <gtest/gtest.h>

#include "formats/payload_trailer.h"
#include "formats/pe_image.h"
#include "formats/version_resource.h"
#include "tests/support/pe_builder.h"

namespace norix::testing {

namespace fs = std::filesystem;
namespace fmt = norix::formats;
using norix::testing::BuildPeImage;
using norix::testing::LibraryExports;

std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string LanguageFile(const std::string& greeting) {
    std::string text = "[Messages]\r\n";
    for (int key = 1; key <= 27; ++key) text += std::to_string(key) + "=" + greeting + " " + std::to_string(key) + "\r\n";
    return text + "\r\n[Windows]\r\n";
}

SetupInputs::SetupInputs(const ScratchFolder& scratch) : root(scratch.Path()) {
    WriteFileString(root / "NORIXInstall.exe", AsString(BuildPeImage(norix::formats::kMachineAmd64, false)));
    WriteFileString(root / "norixcpr.dll", AsString(BuildPeImage(norix::formats::kMachineAmd64, true, LibraryExports())));
    WriteFileString(root / "default.ini", "[brimset]\r\nmain=NORIX.exe\r\n");
    fs::create_directories(root / "lang");
    WriteFileString(root / "lang" / "0x0809.ini", LanguageFile("hello"));
    WriteFileString(root / "lang" / "0x0804.ini", LanguageFile("\xC4\xE3\xBA\xC3"));
    WriteFileString(root / "lang" / "0x0404.ini", LanguageFile("\xC4\xE3\xBA\xC3 "));
    fs::create_directories(root / "product" / "update");
    fs::create_directories(root / "product" / "bin");
    WriteFileString(root / "product" / "NORIX.exe", "MZ product");
    WriteFileString(root / "product" / "bin" / "First.exe", "MZ first");
    WriteFileString(root / "product" / "update" / "selfhood.exe", "MZ updater");
}

std::vector<std::string> SetupInputs::Arguments(const std::string& output) const {
    return {"setup",       "--stub",     (root / "NORIXInstall.exe").string(), "--library",
            (root / "norixcpr.dll").string(), "--profile", (root / "default.ini").string(), "--languages",
            (root / "lang").string(),         "--product", (root / "product").string(), "-o",
            (root / output).string()};
}

void SetupInputs::Replace(std::vector<std::string>& args, const std::string& option, const std::string& value) {
    const auto at = std::find(args.begin(), args.end(), option);
    if (at == args.end() || at + 1 == args.end()) throw std::runtime_error("no option " + option);
    *(at + 1) = value;
}

Members GoodMembers() {
    const std::string selfhood = AsString(ArchiveOf({{"selfhood.exe", "MZ updater"}}));
    const std::string bin = AsString(ArchiveOf({{"First.exe", "MZ first"}}));
    return {ArchiveOf({{"NORIX.exe", "MZ product"}, {"bin.dir", bin}, {"update.dir", selfhood}}),
            ArchiveOf({{"0x0809.ini", LanguageFile("hello")},
                       {"0x0804.ini", LanguageFile("\xC4\xE3\xBA\xC3")},
                       {"0x0404.ini", LanguageFile("\xC4\xE3\xBA\xC3")}}),
            BuildPeImage(norix::formats::kMachineAmd64, true, LibraryExports()),
            AsBytes("[brimset]\r\nmain=NORIX.exe\r\n")};
}

Bytes AssembleSetup(const Bytes& stub, const Members& members) {
    Bytes file = stub;
    std::uint64_t lengths[norix::formats::kPayloadMemberCount];
    for (int i = 0; i < norix::formats::kPayloadMemberCount; ++i) lengths[i] = members[i].size();
    const norix::formats::PayloadByteSink sink = [&file](const unsigned char* data, std::size_t size) {
        file.insert(file.end(), data, data + size);
    };
    norix::formats::WritePayload(lengths, [&](int i) { sink(members[i].data(), members[i].size()); }, sink);
    return file;
}

Bytes WithPeChecksum(Bytes image) {
    norix::formats::PeImage header;
    if (!norix::formats::ReadPeImage(image.size(), norix::formats::ReaderOver(image), header)) throw std::runtime_error("no PE image");
    norix::formats::PeChecksum checksum(header.checksumFieldOffset);
    checksum.Add(image.data(), image.size());
    const std::uint32_t value = checksum.Finish();
    for (int i = 0; i < 4; ++i) image[header.checksumFieldOffset + i] = static_cast<unsigned char>(value >> (8 * i));
    return image;
}

const std::string kManifest = "<assembly manifestVersion=\"1.0\"/>";

Bytes ResourceStub() {
    const std::vector<fmt::Resource> resources = {
        {{false, fmt::kResourceTypeVersion, {}}, {false, 1, {}}, fmt::kLanguageUsEnglish, 0,
         fmt::BuildVersionResource({1, 0, 0, 0}, {{u"ProductName", u"NORIX"}})},
        {{false, fmt::kResourceTypeManifest, {}}, {false, 1, {}}, fmt::kLanguageUsEnglish, 0, AsBytes(kManifest)}};
    return BuildPeImageWithResources(fmt::kMachineAmd64, fmt::BuildResourceSection(resources, kResourceSectionAddress));
}

std::vector<std::string> PublisherArguments(const ScratchFolder& scratch, const SetupInputs& inputs) {
    WriteFileString(scratch / "resource-stub.exe", AsString(ResourceStub()));
    std::vector<std::string> args = inputs.Arguments("setup.exe");
    SetupInputs::Replace(args, "--stub", (scratch / "resource-stub.exe").string());
    args.insert(args.end(), {"--name", "Demo", "--version", "2.4.1", "--publisher", "Example Co", "--icon",
                             NORIX_PUBLISHER_ICON});
    return args;
}

BuiltSetup ReadSetup(const fs::path& path) {
    BuiltSetup setup;
    setup.file = AsBytes(ReadFileString(path.string()));
    EXPECT_TRUE(fmt::ReadPeImage(setup.file.size(), fmt::ReaderOver(setup.file), setup.header));
    EXPECT_EQ(fmt::ReadResources(setup.file, setup.header, setup.resources), "");
    fmt::PayloadMemberLocation members[fmt::kPayloadMemberCount];
    EXPECT_EQ(fmt::LocatePayload(setup.file.size(), fmt::ReaderOver(setup.file), members), fmt::PayloadStatus::Ok);
    for (int i = 0; i < fmt::kPayloadMemberCount; ++i)
        setup.members[i] = Bytes(setup.file.begin() + static_cast<std::ptrdiff_t>(members[i].offset),
                                 setup.file.begin() + static_cast<std::ptrdiff_t>(members[i].offset + members[i].length));
    setup.profile = AsString(setup.members[fmt::ProfileMember]);
    return setup;
}

void ExpectOneLineRefusal(const RunResult& result, const std::string& reported, const fs::path& output) {
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(std::count(result.errorOutput.begin(), result.errorOutput.end(), '\n'), 1) << result.errorOutput;
    EXPECT_NE(result.errorOutput.find(reported), std::string::npos) << result.errorOutput;
    EXPECT_FALSE(fs::exists(output)) << output;
}

std::string CaseName(const std::string& what) {
    std::string name = what;
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

Bytes UninstallerProgram() { return BuildPeImage(fmt::kMachineAmd64, false); }

std::vector<std::string> CarryingArguments(const ScratchFolder& scratch, const SetupInputs& inputs) {
    WriteFileString(scratch / "uninstaller.exe", AsString(UninstallerProgram()));
    std::vector<std::string> args = PublisherArguments(scratch, inputs);
    args.insert(args.end(), {"--uninstall-entry", "--uninstaller", "--uninstaller-program",
                             (scratch / "uninstaller.exe").string()});
    return args;
}

}  // namespace norix::testing
