// The resource tree read from a program and written as a new section, and
// the program rewritten around it: on small images made here and on the
// setup stubs of the Windows builds when they are built.
#include "formats/pe_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "formats/icon_file.h"
#include "formats/resource_section.h"
#include "formats/version_resource.h"
#include "tests/support/pe_builder.h"
#include "tests/support/temp_folder.h"

namespace norix::formats {
namespace {

using testing::kResourceSectionAddress;

ResourceKey Id(std::uint16_t id) { return ResourceKey{false, id, {}}; }
ResourceKey Named(const std::u16string& name) { return ResourceKey{true, 0, name}; }
ByteVector Bytes(const std::string& text) { return ByteVector(text.begin(), text.end()); }

// In the tree's order: named types first, then by number.
std::vector<Resource> StubResources() {
    return {Resource{Named(u"MYDATA"), Named(u"CONFIG"), 0, 0, Bytes("abc")},
            Resource{Id(kResourceTypeVersion), Id(1), kLanguageUsEnglish, 0, BuildVersionResource({1, 0, 0, 0}, {})},
            Resource{Id(kResourceTypeManifest), Id(1), kLanguageUsEnglish, 0, Bytes("<assembly/>")}};
}

void ExpectSameResources(const std::vector<Resource>& actual, const std::vector<Resource>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_TRUE(actual[i].type == expected[i].type) << i;
        EXPECT_TRUE(actual[i].name == expected[i].name) << i;
        EXPECT_EQ(actual[i].language, expected[i].language) << i;
        EXPECT_EQ(actual[i].data, expected[i].data) << i;
    }
}

PeImage Header(const ByteVector& image) {
    PeImage header;
    EXPECT_TRUE(ReadPeImage(image.size(), ReaderOver(image), header));
    return header;
}

ByteVector SectionBytes(const ByteVector& image, const PeSection& section) {
    return ByteVector(image.begin() + section.rawOffset, image.begin() + section.rawOffset + section.rawSize);
}

// The stub's resources with a larger one added: the section grows past its
// alignment, so that the section behind it moves in memory and in the file.
std::vector<Resource> Grown() {
    std::vector<Resource> resources = StubResources();
    resources.insert(resources.begin() + 1, Resource{Id(kResourceTypeIcon), Id(1), kLanguageUsEnglish, 0, ByteVector(5000, 0x5A)});
    return resources;
}

TEST(ResourceSection, GrowsAndMovesTheSectionBehindIt) {
    for (const std::uint16_t machine : {kMachineI386, kMachineAmd64}) {
        SCOPED_TRACE(MachineName(machine));
        const ByteVector original =
            testing::BuildPeImageWithResources(machine, BuildResourceSection(StubResources(), kResourceSectionAddress));
        const PeImage before = Header(original);
        std::vector<Resource> read;
        ASSERT_EQ(ReadResources(original, before, read), "");
        ExpectSameResources(read, StubResources());

        ByteVector image = original;
        ASSERT_EQ(ReplaceResourceSection(image, Grown()), "");
        const PeImage after = Header(image);
        ASSERT_EQ(after.sections.size(), 3u);
        const std::uint32_t treeSize = static_cast<std::uint32_t>(BuildResourceSection(Grown(), kResourceSectionAddress).size());
        EXPECT_EQ(after.sections[1].virtualSize, treeSize);
        EXPECT_EQ(after.sections[1].rawSize, AlignUp(treeSize, 0x200));
        EXPECT_EQ(after.dataDirectories[kResourceDirectory].address, kResourceSectionAddress);
        EXPECT_EQ(after.dataDirectories[kResourceDirectory].size, treeSize);
        // .reloc: one page later in memory, behind the grown section in the file, its bytes as they were.
        EXPECT_EQ(after.sections[2].virtualAddress, before.sections[2].virtualAddress + 0x1000);
        EXPECT_EQ(after.sections[2].rawOffset, after.sections[1].rawOffset + after.sections[1].rawSize);
        EXPECT_EQ(SectionBytes(image, after.sections[2]), SectionBytes(original, before.sections[2]));
        EXPECT_EQ(after.dataDirectories[kBaseRelocationDirectory].address, after.sections[2].virtualAddress);
        EXPECT_EQ(after.dataDirectories[kBaseRelocationDirectory].size, before.dataDirectories[kBaseRelocationDirectory].size);
        EXPECT_EQ(LoadLittleEndian32(image.data() + after.optionalHeaderOffset + kSizeOfImageField),
                  after.sections[2].virtualAddress + 0x1000);
        EXPECT_EQ(image.size(), original.size() + (after.sections[1].rawSize - before.sections[1].rawSize));
        EXPECT_EQ(SectionBytes(image, after.sections[0]), SectionBytes(original, before.sections[0]));

        ASSERT_EQ(ReadResources(image, after, read), "");
        std::vector<Resource> expected = Grown();
        ExpectSameResources(read, expected);
    }
}

// Each fault on the program, then a rewrite that must move .reloc by a page.
TEST(ResourceSection, RefusesWhatCannotFollowTheMoveAndLeavesTheImage) {
    const auto put32 = [](ByteVector& image, std::uint64_t at, std::uint32_t value) {
        StoreLittleEndian32(image.data() + at, value);
    };
    const struct {
        const char* what;
        std::function<void(ByteVector&, const PeImage&)> fault;
        const char* reported;
    } cases[] = {
        {"no resource directory", [&](ByteVector& i, const PeImage& h) { put32(i, h.dataDirectoryOffset + 16, 0); },
         "no resource section"},
        {"resource directory inside its section",
         [&](ByteVector& i, const PeImage& h) { put32(i, h.dataDirectoryOffset + 16, kResourceSectionAddress + 8); },
         "does not start section .rsrc"},
        {"a loaded section behind it",
         [&](ByteVector& i, const PeImage& h) { put32(i, h.sectionTableOffset + 2 * kSectionHeaderSize + 36, 0x40000040); },
         "section .reloc behind the resource section is loaded"},
        {"relocations patching the section that moves",
         [&](ByteVector& i, const PeImage& h) { put32(i, h.sections[2].rawOffset, h.sections[2].virtualAddress); },
         "base relocations patch section .reloc"},
        {"another table in the section that moves",
         [&](ByteVector& i, const PeImage& h) { put32(i, h.dataDirectoryOffset + 8, h.sections[2].virtualAddress + 4); },
         "data directory 1 lies in section .reloc"},
        {"another table in the resource section",
         [&](ByteVector& i, const PeImage& h) { put32(i, h.dataDirectoryOffset + 8, kResourceSectionAddress + 16); },
         "data directory 1 lies in the resource section"},
        {"no file alignment", [&](ByteVector& i, const PeImage& h) { put32(i, h.optionalHeaderOffset + kFileAlignmentField, 0); },
         "no usable file and section alignment"},
    };
    for (const auto& c : cases) {
        ByteVector image =
            testing::BuildPeImageWithResources(kMachineAmd64, BuildResourceSection(StubResources(), kResourceSectionAddress));
        c.fault(image, Header(image));
        const ByteVector faulty = image;
        const std::string problem = ReplaceResourceSection(image, Grown());
        EXPECT_NE(problem.find(c.reported), std::string::npos) << c.what << ": " << problem;
        EXPECT_EQ(image, faulty) << c.what;
    }
    ByteVector bare = testing::BuildPeImage(kMachineAmd64, false);
    EXPECT_EQ(ReplaceResourceSection(bare, Grown()), "the program has no resource section");
}

// One manifest: root (0), type directory (24), name directory (48), data entry (72), data (88).
TEST(ResourceTree, ReaderRefusesWhatLiesOutsideTheSectionOrTheTree) {
    const std::vector<Resource> one = {StubResources()[2]};
    const auto put32 = [](ByteVector& tree, std::size_t at, std::uint32_t value) {
        StoreLittleEndian32(tree.data() + at, value);
    };
    const struct {
        const char* what;
        std::function<void(ByteVector&)> fault;
        const char* reported;
    } cases[] = {
        {"root entries past the section", [&](ByteVector& t) { StoreLittleEndian16(t.data() + 14, 0xFFFF); },
         "entries run past"},
        {"subdirectory outside the section", [&](ByteVector& t) { put32(t, 20, 0x80000000u | 0x7FFF0); },
         "directory lies outside"},
        {"data where names belong", [&](ByteVector& t) { put32(t, 20, 72); }, "not three levels deep"},
        {"directory where data belongs", [&](ByteVector& t) { put32(t, 68, 0x80000000u); }, "not three levels deep"},
        {"type name outside the section", [&](ByteVector& t) { put32(t, 16, 0x80000000u | 0xFFF0); },
         "name lies outside"},
        {"data entry outside the section", [&](ByteVector& t) { put32(t, 68, 0x7FF0); }, "data entry lies outside"},
        {"data outside the file", [&](ByteVector& t) { put32(t, 72, 0x90000); }, "lies outside the file"},
        {"data longer than the file", [&](ByteVector& t) { put32(t, 76, 0xFFFFFF00u); }, "lies outside the file"},
    };
    for (const auto& c : cases) {
        ByteVector tree = BuildResourceSection(one, kResourceSectionAddress);
        ASSERT_EQ(tree.size(), 88u + 11u);
        c.fault(tree);
        const ByteVector image = testing::BuildPeImageWithResources(kMachineAmd64, tree);
        std::vector<Resource> read;
        const std::string problem = ReadResources(image, Header(image), read);
        EXPECT_NE(problem.find(c.reported), std::string::npos) << c.what << ": " << problem;
    }
}

// 200 types sharing one directory of 200 names sharing one empty directory:
// 40,000 entries in 3 KB, cut off long before they are all visited.
TEST(ResourceTree, ReaderStopsAtTreesThatShareDirectories) {
    ByteVector tree(16 + 200 * 8 + 16 + 200 * 8 + 16, 0);
    const std::uint32_t types = 16 + 200 * 8, names = types + 16 + 200 * 8;
    StoreLittleEndian16(tree.data() + 14, 200);
    StoreLittleEndian16(tree.data() + types + 14, 200);
    for (std::uint32_t i = 0; i < 200; ++i) {
        StoreLittleEndian32(tree.data() + 16 + 8 * i, i + 1);
        StoreLittleEndian32(tree.data() + 16 + 8 * i + 4, 0x80000000u | types);
        StoreLittleEndian32(tree.data() + types + 16 + 8 * i, i + 1);
        StoreLittleEndian32(tree.data() + types + 16 + 8 * i + 4, 0x80000000u | names);
    }
    const ByteVector image = testing::BuildPeImageWithResources(kMachineAmd64, tree);
    std::vector<Resource> read;
    EXPECT_NE(ReadResources(image, Header(image), read).find("more entries"), std::string::npos);
}

// The stubs the Windows builds link (windres trees, .reloc and .gnu_debuglink
// behind .rsrc, a COFF string table at the end), where a tree of this build has them.
TEST(ResourceSection, RewritesTheSetupStubsOfTheWindowsBuilds) {
    const std::string iconFile = testing::ReadFileString(NORIX_PUBLISHER_ICON);
    std::vector<IconImage> icon;
    ASSERT_EQ(ReadIconFile(ByteVector(iconFile.begin(), iconFile.end()), icon), "");
    int found = 0;
    for (const char* preset : {"win64", "win32"}) {
        const std::filesystem::path path = std::filesystem::path(NORIX_BUILD_ROOT) / preset / "bin" / "NORIXInstall.exe";
        if (!std::filesystem::exists(path)) continue;
        ++found;
        SCOPED_TRACE(preset);
        const std::string bytes = testing::ReadFileString(path.string());
        const ByteVector original(bytes.begin(), bytes.end());
        const PeImage before = Header(original);
        std::vector<Resource> resources;
        ASSERT_EQ(ReadResources(original, before, resources), "");
        const auto manifest = std::find_if(resources.begin(), resources.end(),
                                           [](const Resource& r) { return r.type == Id(kResourceTypeManifest); });
        ASSERT_NE(manifest, resources.end());
        const Resource manifestBefore = *manifest;
        for (std::size_t i = 0; i < icon.size(); ++i)
            resources.push_back({Id(kResourceTypeIcon), Id(static_cast<std::uint16_t>(i + 1)), kLanguageUsEnglish, 0, icon[i].data});
        resources.push_back({Id(kResourceTypeGroupIcon), Id(1), kLanguageUsEnglish, 0, BuildGroupIcon(icon, 1)});

        ByteVector image = original;
        ASSERT_EQ(ReplaceResourceSection(image, resources), "");
        const PeImage after = Header(image);
        std::vector<Resource> read;
        ASSERT_EQ(ReadResources(image, after, read), "");
        EXPECT_EQ(read.size(), resources.size());
        const auto manifestAfter = std::find_if(read.begin(), read.end(),
                                                [](const Resource& r) { return r.type == Id(kResourceTypeManifest); });
        ASSERT_NE(manifestAfter, read.end());
        EXPECT_EQ(manifestAfter->data, manifestBefore.data);
        EXPECT_EQ(manifestAfter->language, manifestBefore.language);
        // Every section keeps its bytes; those behind .rsrc at their new places.
        const int resourceIndex = SectionIndexOfAddress(before, before.dataDirectories[kResourceDirectory].address);
        ASSERT_GE(resourceIndex, 0);
        for (std::size_t i = 0; i < before.sections.size(); ++i) {
            if (static_cast<int>(i) == resourceIndex) continue;
            EXPECT_EQ(SectionBytes(image, after.sections[i]), SectionBytes(original, before.sections[i]))
                << before.sections[i].name;
        }
        const PeSection& relocations = after.sections[static_cast<std::size_t>(
            SectionIndexOfAddress(after, after.dataDirectories[kBaseRelocationDirectory].address))];
        EXPECT_EQ(relocations.name, ".reloc");
        // The file ends as it did: the COFF string table that names .gnu_debuglink.
        const std::size_t tail = original.size() - (before.sections.back().rawOffset + before.sections.back().rawSize);
        EXPECT_TRUE(std::equal(original.end() - static_cast<std::ptrdiff_t>(tail), original.end(),
                               image.end() - static_cast<std::ptrdiff_t>(tail)));
    }
    if (found == 0) GTEST_SKIP() << "no Windows build of the setup stub under " << NORIX_BUILD_ROOT;
}

}  // namespace
}  // namespace norix::formats
