#include "formats/icon_file.h"

#include <cstring>

namespace norix::formats {
namespace {

constexpr std::size_t kIconDirSize = 6;
constexpr std::size_t kIconDirEntrySize = 16;
constexpr std::size_t kGroupIconEntrySize = 14;
constexpr std::uint16_t kIconType = 1;
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint32_t kBitmapInfoHeaderSize = 40;
constexpr std::size_t kBitmapBitCountField = 14;

// The directory both forms share in front of their entries.
bool ReadIconDirectory(const ByteVector& bytes, std::uint16_t& count) {
    if (bytes.size() < kIconDirSize) return false;
    count = LoadLittleEndian16(bytes.data() + 4);
    return LoadLittleEndian16(bytes.data()) == 0 && LoadLittleEndian16(bytes.data() + 2) == kIconType;
}

std::string ImageName(std::size_t index) { return "image " + std::to_string(index + 1); }

// The image data is a PNG file or a DIB whose header lies inside it.
std::string CheckImageData(IconImage& image, std::size_t index) {
    const ByteVector& data = image.data;
    if (data.size() >= sizeof kPngSignature && std::memcmp(data.data(), kPngSignature, sizeof kPngSignature) == 0) {
        image.isPng = true;
        return {};
    }
    if (data.size() < kBitmapInfoHeaderSize) return ImageName(index) + " is neither a PNG image nor a bitmap";
    const std::uint32_t headerSize = LoadLittleEndian32(data.data());
    if (headerSize < kBitmapInfoHeaderSize || headerSize > data.size())
        return ImageName(index) + " is neither a PNG image nor a bitmap";
    // Some icon makers leave the entry's depth at 0; the bitmap's header has it.
    if (image.bitCount == 0) {
        image.planes = 1;
        image.bitCount = LoadLittleEndian16(data.data() + kBitmapBitCountField);
    }
    return {};
}

}  // namespace

std::string ReadIconFile(const ByteVector& file, std::vector<IconImage>& images) {
    images.clear();
    std::uint16_t count = 0;
    if (!ReadIconDirectory(file, count)) return "not an icon file (no icon directory at its start)";
    if (count == 0) return "the icon file holds no image";
    if (count > kMaxIconImages)
        return "the icon file lists " + std::to_string(count) + " images, more than the " +
               std::to_string(kMaxIconImages) + " an icon can sensibly hold";
    const std::size_t directoryEnd = kIconDirSize + std::size_t{count} * kIconDirEntrySize;
    if (directoryEnd > file.size()) return "the icon file ends inside its directory";
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* entry = file.data() + kIconDirSize + i * kIconDirEntrySize;
        IconImage image;
        image.width = entry[0];
        image.height = entry[1];
        image.colorCount = entry[2];
        image.planes = LoadLittleEndian16(entry + 4);
        image.bitCount = LoadLittleEndian16(entry + 6);
        const std::uint32_t size = LoadLittleEndian32(entry + 8);
        const std::uint32_t offset = LoadLittleEndian32(entry + 12);
        if (size == 0) return ImageName(i) + " is empty";
        if (offset < directoryEnd || offset > file.size() || size > file.size() - offset)
            return ImageName(i) + " (offset " + std::to_string(offset) + ", " + std::to_string(size) +
                   " bytes) lies outside the icon file of " + std::to_string(file.size()) + " bytes";
        image.data.assign(file.begin() + offset, file.begin() + offset + size);
        const std::string problem = CheckImageData(image, i);
        if (!problem.empty()) return problem;
        images.push_back(std::move(image));
    }
    return {};
}

ByteVector BuildGroupIcon(const std::vector<IconImage>& images, std::uint16_t firstId) {
    ByteVector group;
    AppendLittleEndian16(group, 0);
    AppendLittleEndian16(group, kIconType);
    AppendLittleEndian16(group, static_cast<std::uint16_t>(images.size()));
    std::uint16_t id = firstId;
    for (const IconImage& image : images) {
        group.push_back(image.width);
        group.push_back(image.height);
        group.push_back(image.colorCount);
        group.push_back(0);
        AppendLittleEndian16(group, image.planes);
        AppendLittleEndian16(group, image.bitCount);
        AppendLittleEndian32(group, static_cast<std::uint32_t>(image.data.size()));
        AppendLittleEndian16(group, id++);
    }
    return group;
}

bool ReadGroupIcon(const ByteVector& group, std::vector<GroupIconEntry>& entries) {
    entries.clear();
    std::uint16_t count = 0;
    if (!ReadIconDirectory(group, count)) return false;
    if (std::size_t{count} * kGroupIconEntrySize > group.size() - kIconDirSize) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* entry = group.data() + kIconDirSize + i * kGroupIconEntrySize;
        entries.push_back({entry[0] == 0 ? 256u : entry[0], entry[1] == 0 ? 256u : entry[1],
                           LoadLittleEndian16(entry + 12)});
    }
    return true;
}

}  // namespace norix::formats
