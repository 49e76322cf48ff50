#include "formats/version_resource.h"

namespace norix::formats {
namespace {

constexpr std::size_t kBlockHeaderSize = 6;  // wLength, wValueLength, wType
constexpr std::uint16_t kBinaryValue = 0;
constexpr std::uint16_t kTextValue = 1;
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kFixedInfoStructVersion = 0x00010000;
constexpr std::uint32_t kFixedInfoFlagsMask = 0x3F;      // VS_FFI_FILEFLAGSMASK
constexpr std::uint32_t kFileOsNtWindows32 = 0x00040004;  // VOS_NT_WINDOWS32
constexpr std::uint32_t kFileTypeApplication = 1;         // VFT_APP
constexpr std::uint16_t kFixedInfoSize = 52;

// One block to be written: its value's bytes, and wValueLength as the block's
// kind counts it (bytes for binary values, characters for texts).
struct Block {
    std::u16string key;
    std::uint16_t type = kBinaryValue;
    ByteVector value;
    std::uint16_t valueLength = 0;
    std::vector<Block> children;
};

void AppendText(ByteVector& bytes, std::u16string_view text) {
    for (const char16_t c : text) AppendLittleEndian16(bytes, c);
    AppendLittleEndian16(bytes, 0);
}

// Blocks start on 32-bit boundaries of the resource; `out` begins at one.
void WriteBlock(ByteVector& out, const Block& block) {
    const std::size_t start = out.size();
    AppendLittleEndian16(out, 0);  // wLength, known at the end
    AppendLittleEndian16(out, block.valueLength);
    AppendLittleEndian16(out, block.type);
    AppendText(out, block.key);
    PadTo(out, 4);
    out.insert(out.end(), block.value.begin(), block.value.end());
    for (const Block& child : block.children) {
        PadTo(out, 4);
        WriteBlock(out, child);
    }
    StoreLittleEndian16(out.data() + start, static_cast<std::uint16_t>(out.size() - start));
}

Block TextBlock(const VersionString& string) {
    Block block{string.first, kTextValue, {}, static_cast<std::uint16_t>(string.second.size() + 1), {}};
    AppendText(block.value, string.second);
    return block;
}

ByteVector FixedInfo(const VersionNumber& v) {
    ByteVector info;
    const std::uint32_t high = std::uint32_t{v[0]} << 16 | v[1], low = std::uint32_t{v[2]} << 16 | v[3];
    for (const std::uint32_t field : {kFixedInfoSignature, kFixedInfoStructVersion, high, low, high, low,
                                      kFixedInfoFlagsMask, 0u, kFileOsNtWindows32, kFileTypeApplication, 0u, 0u, 0u})
        AppendLittleEndian32(info, field);
    return info;
}

// A block read in place: where its value and its children lie in the resource.
struct BlockView {
    std::u16string key;
    std::size_t valueStart = 0;
    std::size_t end = 0;  // start + wLength
    std::uint16_t valueLength = 0;
    std::uint16_t type = 0;
};

// The block at `start`, which must end by `limit`.
bool ReadBlock(const ByteVector& bytes, std::size_t start, std::size_t limit, BlockView& block) {
    if (start > limit || limit - start < kBlockHeaderSize) return false;
    const std::uint16_t length = LoadLittleEndian16(bytes.data() + start);
    if (length < kBlockHeaderSize || length > limit - start) return false;
    block = BlockView{};
    block.end = start + length;
    block.valueLength = LoadLittleEndian16(bytes.data() + start + 2);
    block.type = LoadLittleEndian16(bytes.data() + start + 4);
    std::size_t at = start + kBlockHeaderSize;
    for (;; at += 2) {
        if (block.end - at < 2) return false;
        const char16_t c = LoadLittleEndian16(bytes.data() + at);
        if (c == 0) break;
        block.key += c;
    }
    block.valueStart = static_cast<std::size_t>(AlignUp(at + 2, 4));
    return block.valueStart <= block.end;
}

// The children of a block begin behind its value (a text's in characters).
std::size_t ChildrenStart(const BlockView& block) {
    const std::size_t valueBytes = block.type == kTextValue ? std::size_t{block.valueLength} * 2 : block.valueLength;
    return static_cast<std::size_t>(AlignUp(block.valueStart + valueBytes, 4));
}

template <typename Visit>
bool ForEachChild(const ByteVector& bytes, const BlockView& parent, Visit visit) {
    for (std::size_t at = ChildrenStart(parent); at < parent.end; ) {
        BlockView child;
        if (!ReadBlock(bytes, at, parent.end, child)) return false;
        if (!visit(child)) return false;
        at = static_cast<std::size_t>(AlignUp(child.end, 4));
    }
    return true;
}

VersionNumber VersionOf(std::uint32_t high, std::uint32_t low) {
    return {static_cast<std::uint16_t>(high >> 16), static_cast<std::uint16_t>(high),
            static_cast<std::uint16_t>(low >> 16), static_cast<std::uint16_t>(low)};
}

std::u16string TextValue(const ByteVector& bytes, const BlockView& block) {
    std::u16string text;
    for (std::size_t at = block.valueStart; block.end - at >= 2; at += 2) {
        const char16_t c = LoadLittleEndian16(bytes.data() + at);
        if (c == 0) break;
        text += c;
    }
    return text;
}

}  // namespace

std::string VersionNumberText(const VersionNumber& version) {
    return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." + std::to_string(version[2]) + "." +
           std::to_string(version[3]);
}

ByteVector BuildVersionResource(const VersionNumber& version, const std::vector<VersionString>& strings) {
    Block table{kVersionStringTable, kTextValue, {}, 0, {}};
    for (const VersionString& string : strings) table.children.push_back(TextBlock(string));
    Block translation{u"Translation", kBinaryValue, {}, 4, {}};
    AppendLittleEndian16(translation.value, kVersionLanguage);
    AppendLittleEndian16(translation.value, kVersionCodePage);
    Block root{u"VS_VERSION_INFO", kBinaryValue, FixedInfo(version), kFixedInfoSize,
               {Block{u"StringFileInfo", kTextValue, {}, 0, {table}},
                Block{u"VarFileInfo", kTextValue, {}, 0, {translation}}}};
    ByteVector resource;
    WriteBlock(resource, root);
    return resource;
}

bool ReadVersionResource(const ByteVector& resource, VersionInfo& info) {
    info = VersionInfo{};
    BlockView root;
    if (!ReadBlock(resource, 0, resource.size(), root) || root.key != u"VS_VERSION_INFO") return false;
    if (root.valueLength < kFixedInfoSize || root.end - root.valueStart < kFixedInfoSize) return false;
    const unsigned char* fixed = resource.data() + root.valueStart;
    if (LoadLittleEndian32(fixed) != kFixedInfoSignature) return false;
    info.fileVersion = VersionOf(LoadLittleEndian32(fixed + 8), LoadLittleEndian32(fixed + 12));
    info.productVersion = VersionOf(LoadLittleEndian32(fixed + 16), LoadLittleEndian32(fixed + 20));
    bool tableRead = false;
    return ForEachChild(resource, root, [&](const BlockView& child) {
        if (child.key != u"StringFileInfo") return true;
        return ForEachChild(resource, child, [&](const BlockView& table) {
            if (tableRead) return true;
            tableRead = true;
            return ForEachChild(resource, table, [&](const BlockView& string) {
                info.strings.emplace_back(string.key, TextValue(resource, string));
                return true;
            });
        });
    });
}

std::u16string VersionStringValue(const VersionInfo& info, std::u16string_view key) {
    for (const VersionString& string : info.strings)
        if (string.first == key) return string.second;
    return {};
}

}  // namespace norix::formats
