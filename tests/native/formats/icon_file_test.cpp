// The .ico reader and the group icon built of its images.
#include "formats/icon_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/temp_folder.h"

namespace norix::formats {
namespace {

// Both helpers overwrite bytes in place and never grow the vector, so the field must already lie
// inside it.
void Put16(ByteVector& b, std::size_t at, std::uint16_t v) { StoreLittleEndian16(b.data() + at, v); }
void Put32(ByteVector& b, std::size_t at, std::uint32_t v) { StoreLittleEndian32(b.data() + at, v); }

// Two images: a 16x16 DIB whose entry leaves the depth at 0, and a PNG.
ByteVector SmallIcon() {
    // The file header takes 6 bytes and each directory entry 16, so the entries start at 6 and 22
    // and the first image at 38.
    ByteVector file(6 + 2 * 16, 0);
    Put16(file, 2, 1);
    Put16(file, 4, 2);
    // A 40-byte header and 16 * 16 pixels of 4 bytes make 1064 bytes. The depth of 32 stands only
    // in this header, at offset 14.
    ByteVector dib(40 + 16 * 16 * 4, 0);
    Put32(dib, 0, 40);
    Put16(dib, 14, 32);
    const ByteVector png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    file[6] = file[7] = 16;
    Put32(file, 6 + 8, static_cast<std::uint32_t>(dib.size()));
    // The images are not appended yet, so file.size() is still 38, the first image's offset. The
    // second one's is 38 + 1064 = 1102. Appending earlier would make both offsets wrong.
    Put32(file, 6 + 12, static_cast<std::uint32_t>(file.size()));
    Put16(file, 22 + 4, 1);
    Put16(file, 22 + 6, 32);
    Put32(file, 22 + 8, static_cast<std::uint32_t>(png.size()));
    Put32(file, 22 + 12, static_cast<std::uint32_t>(file.size() + dib.size()));
    file.insert(file.end(), dib.begin(), dib.end());
    file.insert(file.end(), png.begin(), png.end());
    return file;
}

TEST(IconFile, ReadsBitmapAndPngImagesAndListsThemInTheGroupIcon) {
    std::vector<IconImage> images;
    ASSERT_EQ(ReadIconFile(SmallIcon(), images), "");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_FALSE(images[0].isPng);
    // Neither the directory entry nor the bitmap's header sets the planes, yet the reader must
    // deliver 1.
    EXPECT_EQ(images[0].planes, 1);
    EXPECT_EQ(images[0].bitCount, 32);  // from the bitmap's header
    EXPECT_EQ(images[0].data.size(), 40u + 1024u);
    EXPECT_TRUE(images[1].isPng);
    EXPECT_EQ(images[1].data.size(), 16u);

    // The ids count up from the number passed, in image order, so the two images get 7 and 8.
    const ByteVector group = BuildGroupIcon(images, 7);
    const ByteVector expected = {0, 0, 1, 0, 2, 0,                                           // GRPICONDIR
                                 16, 16, 0, 0, 1, 0, 32, 0, 0x28, 0x04, 0, 0, 7, 0,           // 1064 bytes, id 7
                                 0, 0, 0, 0, 1, 0, 32, 0, 16, 0, 0, 0, 8, 0};                 // 16 bytes, id 8
    EXPECT_EQ(group, expected);
    std::vector<GroupIconEntry> entries;
    ASSERT_TRUE(ReadGroupIcon(group, entries));
    ASSERT_EQ(entries.size(), 2u);
    // The entry's width byte is 0, which stands for 256 because a byte cannot hold that number.
    EXPECT_EQ(entries[1].width, 256u);
    EXPECT_EQ(entries[1].id, 8);
}

TEST(IconFile, ReadsThePublisherIconOfTheSampleProduct) {
    const std::string file = testing::ReadFileString(NORIX_PUBLISHER_ICON);
    std::vector<IconImage> images;
    ASSERT_EQ(ReadIconFile(ByteVector(file.begin(), file.end()), images), "");
    std::vector<GroupIconEntry> entries;
    ASSERT_TRUE(ReadGroupIcon(BuildGroupIcon(images, 1), entries));
    // Entries and images share one order, so the same index serves both. Of the four sizes only
    // 256 is expected as a PNG.
    const unsigned sizes[] = {16, 32, 48, 256};
    ASSERT_EQ(entries.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i].width, sizes[i]);
        EXPECT_EQ(entries[i].height, sizes[i]);
        EXPECT_EQ(images[i].isPng, sizes[i] == 256) << sizes[i];
    }
}

TEST(IconFile, RefusesWhatIsNoUsableIcon) {
    // Each case damages one field or the length of SmallIcon's 1118 bytes. A directory of 65
    // entries would end at 6 + 65 * 16 = 1046, still inside the file, so that case is refused for
    // its count alone. The length 0xFFFFFFF0 added to offset 1102 would wrap to 1086 in 32 bits
    // and seem to fit, so the bounds check must not wrap.
    const struct {
        const char* what;
        std::function<void(ByteVector&)> damage;
        const char* reported;
    } cases[] = {
        {"a cursor file", [](ByteVector& f) { Put16(f, 2, 2); }, "not an icon file"},
        {"a short file", [](ByteVector& f) { f.resize(4); }, "not an icon file"},
        {"no images", [](ByteVector& f) { Put16(f, 4, 0); }, "holds no image"},
        {"too many images", [](ByteVector& f) { Put16(f, 4, 65); }, "lists 65 images"},
        {"directory cut short", [](ByteVector& f) { f.resize(30); }, "ends inside its directory"},
        {"an empty image", [](ByteVector& f) { Put32(f, 6 + 8, 0); }, "image 1 is empty"},
        {"an image past the end", [](ByteVector& f) { Put32(f, 22 + 12, static_cast<std::uint32_t>(f.size())); },
         "image 2 (offset"},
        {"an image longer than the file", [](ByteVector& f) { Put32(f, 22 + 8, 0xFFFFFFF0u); }, "lies outside"},
        {"an image inside the directory", [](ByteVector& f) { Put32(f, 6 + 12, 10); }, "lies outside"},
        {"an image that is neither", [](ByteVector& f) { Put32(f, 6 + 16 + 16, 12); }, "neither a PNG image nor a bitmap"},
    };
    for (const auto& c : cases) {
        // A fresh icon for each case keeps one damage from hiding another.
        ByteVector file = SmallIcon();
        c.damage(file);
        std::vector<IconImage> images;
        const std::string problem = ReadIconFile(file, images);
        EXPECT_NE(problem.find(c.reported), std::string::npos) << c.what << ": " << problem;
    }
}

TEST(IconFile, GroupIconReaderRefusesEntriesPastItsEnd) {
    std::vector<IconImage> images;
    ASSERT_EQ(ReadIconFile(SmallIcon(), images), "");
    ByteVector group = BuildGroupIcon(images, 1);
    // Two entries of 14 bytes behind a 6-byte header make 34 bytes. With 33 left, the second entry
    // lacks the last byte of its id.
    group.pop_back();
    std::vector<GroupIconEntry> entries;
    EXPECT_FALSE(ReadGroupIcon(group, entries));
}

}  // namespace
}  // namespace norix::formats
