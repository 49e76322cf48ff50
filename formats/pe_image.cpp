#include "formats/pe_image.h"

#include "bytes/byte_order.h"
#include "formats/hex_text.h"

namespace norix::formats {
namespace {

constexpr std::uint32_t kDosHeaderSize = 64;
constexpr std::uint32_t kNewHeaderPointer = 0x3C;
constexpr std::uint32_t kCoffHeaderSize = 20;  // behind the 4-byte "PE\0\0"
constexpr std::uint16_t kCharacteristicDll = 0x2000;
constexpr std::uint16_t kMagicPe32 = 0x10B;
constexpr std::uint16_t kMagicPe32Plus = 0x20B;
constexpr std::uint32_t kChecksumInOptionalHeader = 64;
constexpr std::uint32_t kSectionCharacteristicsField = 36;
constexpr std::uint32_t kMaxSections = 96;  // the loader's own limit
constexpr std::uint32_t kCertificateHeaderSize = 8;
constexpr std::uint32_t kMaxExportNames = 65536;
constexpr std::size_t kMaxExportNameLength = 512;

bool ReadAt(std::uint64_t fileSize, const ImageByteReader& read, std::uint64_t offset, unsigned char* buffer,
            std::size_t size) {
    return offset <= fileSize && size <= fileSize - offset && read(offset, buffer, size);
}

}  // namespace

std::uint32_t SectionSpan(const PeSection& section) {
    return section.virtualSize != 0 ? section.virtualSize : section.rawSize;
}

int SectionIndexOfAddress(const PeImage& image, std::uint32_t rva) {
    for (std::size_t i = 0; i < image.sections.size(); ++i) {
        const PeSection& section = image.sections[i];
        if (rva >= section.virtualAddress && rva - section.virtualAddress < SectionSpan(section))
            return static_cast<int>(i);
    }
    return -1;
}

bool FileOffsetOfAddress(const PeImage& image, std::uint32_t rva, std::uint64_t& offset) {
    for (const PeSection& section : image.sections) {
        const std::uint32_t span = section.virtualSize > section.rawSize ? section.virtualSize : section.rawSize;
        if (rva >= section.virtualAddress && rva - section.virtualAddress < span &&
            rva - section.virtualAddress < section.rawSize) {
            offset = std::uint64_t{section.rawOffset} + (rva - section.virtualAddress);
            return true;
        }
    }
    return false;
}

bool ReadPeImage(std::uint64_t fileSize, const ImageByteReader& read, PeImage& image) {
    image = PeImage{};
    unsigned char dos[kDosHeaderSize];
    if (!ReadAt(fileSize, read, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
    const std::uint64_t peOffset = LoadLittleEndian32(dos + kNewHeaderPointer);
    unsigned char coff[4 + kCoffHeaderSize];
    if (!ReadAt(fileSize, read, peOffset, coff, sizeof coff)) return false;
    if (coff[0] != 'P' || coff[1] != 'E' || coff[2] != 0 || coff[3] != 0) return false;
    image.coffHeaderOffset = peOffset + 4;
    image.machine = LoadLittleEndian16(coff + 4);
    const std::uint16_t sectionCount = LoadLittleEndian16(coff + 6);
    const std::uint16_t optionalSize = LoadLittleEndian16(coff + 20);
    image.isDll = (LoadLittleEndian16(coff + 22) & kCharacteristicDll) != 0;
    if (sectionCount > kMaxSections) return false;

    const std::uint64_t optionalOffset = peOffset + sizeof coff;
    std::vector<unsigned char> optional(optionalSize);
    if (optionalSize < 2 || !ReadAt(fileSize, read, optionalOffset, optional.data(), optional.size())) return false;
    const std::uint16_t magic = LoadLittleEndian16(optional.data());
    if (magic != kMagicPe32 && magic != kMagicPe32Plus) return false;
    const std::uint32_t countField = magic == kMagicPe32 ? 92 : 108;
    const std::uint32_t directories = countField + 4;
    if (optionalSize < directories) return false;
    image.checksumFieldOffset = optionalOffset + kChecksumInOptionalHeader;
    image.optionalHeaderOffset = optionalOffset;
    image.sectionAlignment = LoadLittleEndian32(optional.data() + kSectionAlignmentField);
    image.fileAlignment = LoadLittleEndian32(optional.data() + kFileAlignmentField);
    std::uint32_t directoryCount = LoadLittleEndian32(optional.data() + countField);
    if (directoryCount > (optionalSize - directories) / 8) directoryCount = (optionalSize - directories) / 8;
    image.dataDirectoryOffset = optionalOffset + directories;
    for (std::uint32_t i = 0; i < directoryCount; ++i)
        image.dataDirectories.push_back({LoadLittleEndian32(optional.data() + directories + 8 * i),
                                         LoadLittleEndian32(optional.data() + directories + 8 * i + 4)});
    if (directoryCount > kExportDirectory) {
        image.exportRva = LoadLittleEndian32(optional.data() + directories);
        image.exportSize = LoadLittleEndian32(optional.data() + directories + 4);
    }
    if (directoryCount > kSecurityDirectory) {
        const std::uint32_t at = directories + 8 * kSecurityDirectory;
        image.securityDirectoryOffset = optionalOffset + at;
        image.certificateOffset = LoadLittleEndian32(optional.data() + at);
        image.certificateSize = LoadLittleEndian32(optional.data() + at + 4);
    }

    const std::uint64_t sectionTable = optionalOffset + optionalSize;
    std::vector<unsigned char> table(std::size_t{sectionCount} * kSectionHeaderSize);
    if (!ReadAt(fileSize, read, sectionTable, table.data(), table.size())) return false;
    for (std::uint16_t i = 0; i < sectionCount; ++i) {
        const unsigned char* entry = table.data() + std::size_t{i} * kSectionHeaderSize;
        PeSection section;
        for (int c = 0; c < 8 && entry[c] != 0; ++c) section.name += static_cast<char>(entry[c]);
        section.virtualSize = LoadLittleEndian32(entry + kSectionVirtualSizeField);
        section.virtualAddress = LoadLittleEndian32(entry + kSectionVirtualAddressField);
        section.rawSize = LoadLittleEndian32(entry + kSectionRawSizeField);
        section.rawOffset = LoadLittleEndian32(entry + kSectionRawOffsetField);
        section.characteristics = LoadLittleEndian32(entry + kSectionCharacteristicsField);
        image.sections.push_back(section);
    }
    image.sectionTableOffset = sectionTable;
    image.headersEnd = sectionTable + table.size();
    return true;
}

bool HasCertificateTableAtEnd(const PeImage& image, std::uint64_t fileSize) {
    if (image.securityDirectoryOffset == 0 || image.certificateSize < kCertificateHeaderSize) return false;
    if (image.certificateOffset < image.headersEnd) return false;
    return std::uint64_t{image.certificateOffset} + image.certificateSize == fileSize;
}

std::string MachineName(std::uint16_t machine) {
    if (machine == kMachineI386) return "x86";
    if (machine == kMachineAmd64) return "x64";
    return HexText(machine, 4);
}

bool ReadPeExportNames(std::uint64_t fileSize, const ImageByteReader& read, const PeImage& image,
                       std::vector<std::string>& names) {
    names.clear();
    std::uint64_t directoryOffset = 0;
    if (image.exportRva == 0 || !FileOffsetOfAddress(image, image.exportRva, directoryOffset)) return false;
    unsigned char directory[40];
    if (!ReadAt(fileSize, read, directoryOffset, directory, sizeof directory)) return false;
    const std::uint32_t nameCount = LoadLittleEndian32(directory + 24);
    std::uint64_t namesOffset = 0;
    if (nameCount > kMaxExportNames) return false;
    if (nameCount == 0) return true;
    if (!FileOffsetOfAddress(image, LoadLittleEndian32(directory + 32), namesOffset)) return false;
    std::vector<unsigned char> pointers(std::size_t{nameCount} * 4);
    if (!ReadAt(fileSize, read, namesOffset, pointers.data(), pointers.size())) return false;
    for (std::uint32_t i = 0; i < nameCount; ++i) {
        std::uint64_t nameOffset = 0;
        if (!FileOffsetOfAddress(image, LoadLittleEndian32(pointers.data() + 4 * i), nameOffset)) return false;
        std::string name;
        unsigned char c = 0;
        while (ReadAt(fileSize, read, nameOffset + name.size(), &c, 1) && c != 0 && name.size() < kMaxExportNameLength)
            name += static_cast<char>(c);
        if (c != 0) return false;
        names.push_back(name);
    }
    return true;
}

void PeChecksum::Add(const unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i, ++position_) {
        const bool inField = position_ >= fieldOffset_ && position_ < fieldOffset_ + 4;
        const unsigned char byte = inField ? 0 : data[i];
        if (pendingLow_ < 0) {
            pendingLow_ = byte;
            continue;
        }
        sum_ += static_cast<std::uint64_t>(pendingLow_) | std::uint64_t{byte} << 8;
        sum_ = (sum_ & 0xFFFF) + (sum_ >> 16);
        pendingLow_ = -1;
    }
}

std::uint32_t PeChecksum::Finish() const {
    std::uint64_t sum = sum_;
    if (pendingLow_ >= 0) sum += static_cast<std::uint64_t>(pendingLow_);
    sum = (sum & 0xFFFF) + (sum >> 16);
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint32_t>(sum + position_);
}

}  // namespace norix::formats
