// Version numbers as publishers write them, and the version resource built
// and read back block by block.
#include "formats/version_resource.h"

#include <gtest/gtest.h>

#include "formats/utf16_text.h"

namespace norix::formats {
namespace {

TEST(VersionNumber, TextHasFourParts) { EXPECT_EQ(VersionNumberText({2, 4, 1, 0}), "2.4.1.0"); }

std::uint16_t At16(const ByteVector& b, std::size_t at) { return LoadLittleEndian16(b.data() + at); }
std::uint32_t At32(const ByteVector& b, std::size_t at) { return LoadLittleEndian32(b.data() + at); }

// One string "A"="b": every block's header where 32-bit alignment puts it.
TEST(VersionResource, LaysOutEveryBlockOnA32BitBoundary) {
    const ByteVector resource = BuildVersionResource({1, 2, 3, 4}, {{u"A", u"b"}});
    ASSERT_EQ(resource.size(), 236u);
    const struct {
        std::size_t at;
        std::uint16_t length, valueLength, type;
        char16_t keyStart;
    } blocks[] = {
        {0, 236, 52, 0, u'V'},    // VS_VERSION_INFO: 38 bytes of header and key, padded to 40, then 52
        {92, 76, 0, 1, u'S'},     // StringFileInfo: header and key 36 bytes
        {128, 40, 0, 1, u'0'},    // 040904B0: header and key 24 bytes
        {152, 16, 2, 1, u'A'},    // "A": 10 bytes padded to 12, then "b\0"
        {168, 68, 0, 1, u'V'},    // VarFileInfo: header and key 30 bytes, padded to 32
        {200, 36, 4, 0, u'T'},    // Translation: 30 padded to 32, then 4 bytes
    };
    for (const auto& block : blocks) {
        EXPECT_EQ(At16(resource, block.at), block.length) << block.at;
        EXPECT_EQ(At16(resource, block.at + 2), block.valueLength) << block.at;
        EXPECT_EQ(At16(resource, block.at + 4), block.type) << block.at;
        EXPECT_EQ(At16(resource, block.at + 6), block.keyStart) << block.at;
    }
    EXPECT_EQ(At32(resource, 40), 0xFEEF04BDu);
    EXPECT_EQ(At32(resource, 48), 0x00010002u);  // FileVersion 1.2
    EXPECT_EQ(At32(resource, 52), 0x00030004u);  // .3.4
    EXPECT_EQ(At32(resource, 56), 0x00010002u);  // ProductVersion
    EXPECT_EQ(At32(resource, 40 + 32), 0x00040004u);  // VOS_NT_WINDOWS32
    EXPECT_EQ(At32(resource, 40 + 36), 1u);           // VFT_APP
    EXPECT_EQ(At16(resource, 164), u'b');
    EXPECT_EQ(At16(resource, 166), 0);
    EXPECT_EQ(At16(resource, 232), 0x0409);
    EXPECT_EQ(At16(resource, 234), 1200);
}

TEST(VersionResource, ReadsBackWhatItBuilds) {
    const std::vector<VersionString> strings = {
        {u"CompanyName", Utf16FromUtf8("\xE7\xBD\x91\xE7\xBB\x9C Ltd").value()},  // 网络 Ltd
        {u"FileVersion", u"2.4.1"},
        {u"LegalCopyright", u"(c) 2024"},
        {u"ProductName", u"Odd length"},
        {u"Empty", u""},
    };
    VersionInfo info;
    ASSERT_TRUE(ReadVersionResource(BuildVersionResource({2, 4, 1, 0}, strings), info));
    EXPECT_EQ(info.fileVersion, (VersionNumber{2, 4, 1, 0}));
    EXPECT_EQ(info.productVersion, (VersionNumber{2, 4, 1, 0}));
    EXPECT_EQ(info.strings, strings);
    EXPECT_EQ(VersionStringValue(info, u"FileVersion"), u"2.4.1");
    EXPECT_EQ(VersionStringValue(info, u"Missing"), u"");
}

TEST(VersionResource, ReaderRefusesBlocksOutsideTheirParent) {
    const ByteVector good = BuildVersionResource({1, 0, 0, 0}, {{u"A", u"b"}});
    const struct {
        const char* what;
        std::size_t at;
        std::uint16_t value;
        std::size_t keep;  // bytes kept of the resource
    } cases[] = {
        {"root longer than the resource", 0, 400, 236},
        {"root shorter than its header", 0, 4, 236},
        {"root ending inside the fixed part", 0, 60, 60},
        {"another root key", 6, u'X', 236},
        {"fixed part without its signature", 40, 0, 236},
        {"string table longer than its parent", 128, 200, 236},
        {"key without its end", 0, 30, 236},
    };
    for (const auto& c : cases) {
        ByteVector damaged = good;
        StoreLittleEndian16(damaged.data() + c.at, c.value);
        damaged.resize(c.keep);
        VersionInfo info;
        EXPECT_FALSE(ReadVersionResource(damaged, info)) << c.what;
    }
}

}  // namespace
}  // namespace norix::formats
