#include "formats/resource_section.h"

#include <algorithm>

namespace norix::formats {
namespace {

constexpr std::uint32_t kRelocationBlockHeaderSize = 8;  // page address, block size
constexpr std::uint32_t kDebugEntrySize = 28;
constexpr std::uint32_t kDebugAddressField = 20;
constexpr std::uint32_t kDebugRawOffsetField = 24;

bool IsPowerOfTwo(std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// Where the old section ended and how far everything behind it moves.
struct Move {
    std::size_t resourceIndex = 0;
    std::uint64_t rawEnd = 0;          // file offset behind the old section's data
    std::uint64_t virtualEnd = 0;      // address behind the old section, aligned
    std::int64_t rawDelta = 0;
    std::int64_t virtualDelta = 0;
};

bool MovesInMemory(const Move& move, std::size_t section) {
    return section > move.resourceIndex && move.virtualDelta != 0;
}

// The sections lie in address and file order around the resource section,
// so that moving what follows it keeps every section apart.
std::string CheckSectionOrder(const PeImage& header, const Move& move, std::uint64_t fileSize) {
    const PeSection& resources = header.sections[move.resourceIndex];
    if (std::uint64_t{resources.rawOffset} + resources.rawSize > fileSize)
        return "the resource section's data runs past the end of the file";
    for (std::size_t i = 0; i < header.sections.size(); ++i) {
        const PeSection& section = header.sections[i];
        if (i == move.resourceIndex) continue;
        const bool behind = i > move.resourceIndex;
        const bool inOrder = behind ? section.virtualAddress >= move.virtualEnd &&
                                          (section.rawSize == 0 || section.rawOffset >= move.rawEnd)
                                    : std::uint64_t{section.virtualAddress} + SectionSpan(section) <=
                                              resources.virtualAddress &&
                                          (section.rawSize == 0 ||
                                           std::uint64_t{section.rawOffset} + section.rawSize <= resources.rawOffset);
        if (!inOrder) return "section " + section.name + " does not lie in order around the resource section";
        if (MovesInMemory(move, i) && (section.characteristics & kSectionDiscardable) == 0)
            return "section " + section.name +
                   " behind the resource section is loaded with the program and may be referred to from its code, "
                   "so it cannot move";
    }
    return {};
}

// Base relocations name the pages whose addresses the loader patches; a page
// in a section that moves would be patched at its old place.
std::string CheckRelocations(const ByteVector& image, const PeImage& header, const Move& move) {
    if (move.virtualDelta == 0 || header.dataDirectories.size() <= kBaseRelocationDirectory) return {};
    const PeDataDirectory relocations = header.dataDirectories[kBaseRelocationDirectory];
    if (relocations.address == 0 || relocations.size == 0) return {};
    std::uint64_t at = 0;
    if (!FileOffsetOfAddress(header, relocations.address, at) || at > image.size() ||
        relocations.size > image.size() - at)
        return "the base relocations lie outside the file";
    const std::uint64_t end = at + relocations.size;
    while (end - at >= kRelocationBlockHeaderSize) {
        const std::uint32_t page = LoadLittleEndian32(image.data() + at);
        const std::uint32_t blockSize = LoadLittleEndian32(image.data() + at + 4);
        if (blockSize < kRelocationBlockHeaderSize || blockSize > end - at) return "a base relocation block runs past its table";
        const int section = SectionIndexOfAddress(header, page);
        if (section >= 0 && MovesInMemory(move, static_cast<std::size_t>(section)))
            return "base relocations patch section " + header.sections[static_cast<std::size_t>(section)].name +
                   ", which would move behind the new resource section";
        at += blockSize;
    }
    return {};
}

// The data directories that lie in sections which move; the others stay put.
std::string CheckDirectories(const PeImage& header, const Move& move) {
    for (std::uint32_t d = 0; d < header.dataDirectories.size(); ++d) {
        const PeDataDirectory directory = header.dataDirectories[d];
        if (d == kSecurityDirectory || d == kResourceDirectory || directory.address == 0) continue;
        const int section = SectionIndexOfAddress(header, directory.address);
        if (section < 0) continue;
        if (static_cast<std::size_t>(section) == move.resourceIndex)
            return "data directory " + std::to_string(d) + " lies in the resource section, which is replaced";
        // The relocations hold page addresses outside their section, the debug
        // directory file offsets and addresses that are moved below; any other
        // table may hold addresses of itself.
        if (MovesInMemory(move, static_cast<std::size_t>(section)) && d != kBaseRelocationDirectory &&
            d != kDebugDirectory)
            return "data directory " + std::to_string(d) + " lies in section " +
                   header.sections[static_cast<std::size_t>(section)].name + ", which cannot move";
    }
    return {};
}

void Shift32(unsigned char* field, std::int64_t delta) {
    StoreLittleEndian32(field, static_cast<std::uint32_t>(LoadLittleEndian32(field) + delta));
}

// The debug directory's entries give their data by address and file offset.
void MoveDebugData(ByteVector& image, const PeImage& header, const Move& move) {
    if (header.dataDirectories.size() <= kDebugDirectory) return;
    const PeDataDirectory debug = header.dataDirectories[kDebugDirectory];
    std::uint64_t at = 0;
    if (debug.address == 0 || !FileOffsetOfAddress(header, debug.address, at)) return;
    // The directory's own bytes moved with its section.
    if (at >= move.rawEnd) at = static_cast<std::uint64_t>(static_cast<std::int64_t>(at) + move.rawDelta);
    for (std::uint64_t entry = at; entry < at + debug.size && entry + kDebugEntrySize <= image.size();
         entry += kDebugEntrySize) {
        unsigned char* fields = image.data() + entry;
        const int section = SectionIndexOfAddress(header, LoadLittleEndian32(fields + kDebugAddressField));
        if (section >= 0 && MovesInMemory(move, static_cast<std::size_t>(section)))
            Shift32(fields + kDebugAddressField, move.virtualDelta);
        if (LoadLittleEndian32(fields + kDebugRawOffsetField) >= move.rawEnd)
            Shift32(fields + kDebugRawOffsetField, move.rawDelta);
    }
}

}  // namespace

std::string ReplaceResourceSection(ByteVector& image, const std::vector<Resource>& resources) {
    PeImage header;
    if (!ReadPeImage(image.size(), ReaderOver(image), header)) return "not a Windows PE program";
    const PeDataDirectory resourceDirectory =
        header.dataDirectories.size() > kResourceDirectory ? header.dataDirectories[kResourceDirectory] : PeDataDirectory{};
    const int resourceIndex = resourceDirectory.address == 0 ? -1 : SectionIndexOfAddress(header, resourceDirectory.address);
    if (resourceIndex < 0) return "the program has no resource section";
    if (!IsPowerOfTwo(header.fileAlignment) || !IsPowerOfTwo(header.sectionAlignment))
        return "its header gives no usable file and section alignment";
    const PeSection resourceSection = header.sections[static_cast<std::size_t>(resourceIndex)];
    if (resourceSection.virtualAddress != resourceDirectory.address)
        return "the resource directory does not start section " + resourceSection.name;

    const ByteVector section = BuildResourceSection(resources, resourceSection.virtualAddress);
    const std::uint64_t newRawSize = AlignUp(section.size(), header.fileAlignment);
    Move move;
    move.resourceIndex = static_cast<std::size_t>(resourceIndex);
    move.rawEnd = std::uint64_t{resourceSection.rawOffset} + resourceSection.rawSize;
    move.virtualEnd = AlignUp(std::uint64_t{resourceSection.virtualAddress} + SectionSpan(resourceSection),
                              header.sectionAlignment);
    move.rawDelta = static_cast<std::int64_t>(newRawSize) - static_cast<std::int64_t>(resourceSection.rawSize);
    move.virtualDelta =
        static_cast<std::int64_t>(AlignUp(std::uint64_t{resourceSection.virtualAddress} + section.size(),
                                          header.sectionAlignment)) -
        static_cast<std::int64_t>(move.virtualEnd);
    for (const std::string& problem :
         {CheckSectionOrder(header, move, image.size()), CheckRelocations(image, header, move),
          CheckDirectories(header, move)})
        if (!problem.empty()) return problem;
    if (static_cast<std::int64_t>(image.size()) + move.rawDelta > 0xFFFFFFFFll) return "the program would grow past 4 GiB";

    ByteVector out(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(resourceSection.rawOffset));
    out.insert(out.end(), section.begin(), section.end());
    out.resize(static_cast<std::size_t>(resourceSection.rawOffset + newRawSize), 0);
    out.insert(out.end(), image.begin() + static_cast<std::ptrdiff_t>(move.rawEnd), image.end());

    // The section table.
    std::uint64_t imageEnd = 0;
    for (std::size_t i = 0; i < header.sections.size(); ++i) {
        unsigned char* entry = out.data() + header.sectionTableOffset + i * kSectionHeaderSize;
        PeSection moved = header.sections[i];
        if (i == move.resourceIndex) {
            moved.virtualSize = static_cast<std::uint32_t>(section.size());
            moved.rawSize = static_cast<std::uint32_t>(newRawSize);
            StoreLittleEndian32(entry + kSectionVirtualSizeField, moved.virtualSize);
            StoreLittleEndian32(entry + kSectionRawSizeField, moved.rawSize);
        } else if (i > move.resourceIndex) {
            moved.virtualAddress = static_cast<std::uint32_t>(moved.virtualAddress + move.virtualDelta);
            StoreLittleEndian32(entry + kSectionVirtualAddressField, moved.virtualAddress);
            if (moved.rawSize != 0) Shift32(entry + kSectionRawOffsetField, move.rawDelta);
        }
        imageEnd = std::max(imageEnd, std::uint64_t{moved.virtualAddress} + SectionSpan(moved));
    }

    // The optional header: sizes, and the directories that point into moved sections.
    unsigned char* optional = out.data() + header.optionalHeaderOffset;
    StoreLittleEndian32(optional + kSizeOfImageField, static_cast<std::uint32_t>(AlignUp(imageEnd, header.sectionAlignment)));
    if (resourceSection.characteristics & kSectionInitializedData)
        Shift32(optional + kSizeOfInitializedDataField, move.rawDelta);
    for (std::uint32_t d = 0; d < header.dataDirectories.size(); ++d) {
        unsigned char* entry = out.data() + header.dataDirectoryOffset + 8 * d;
        const PeDataDirectory directory = header.dataDirectories[d];
        if (d == kResourceDirectory) {
            StoreLittleEndian32(entry + 4, static_cast<std::uint32_t>(section.size()));
        } else if (d == kSecurityDirectory) {
            if (directory.address >= move.rawEnd) Shift32(entry, move.rawDelta);
        } else if (directory.address != 0) {
            const int in = SectionIndexOfAddress(header, directory.address);
            if (in >= 0 && MovesInMemory(move, static_cast<std::size_t>(in))) Shift32(entry, move.virtualDelta);
        }
    }
    // A COFF symbol table of an unstripped program lies behind the sections.
    unsigned char* symbols = out.data() + header.coffHeaderOffset + kPointerToSymbolTableField;
    if (LoadLittleEndian32(symbols) >= move.rawEnd) Shift32(symbols, move.rawDelta);
    MoveDebugData(out, header, move);
    image = std::move(out);
    return {};
}

}  // namespace norix::formats
