#include "formats/pe_resources.h"

#include <algorithm>
#include <tuple>

namespace norix::formats {
namespace {

constexpr std::uint32_t kDirectoryHeaderSize = 16;
constexpr std::uint32_t kDirectoryEntrySize = 8;
constexpr std::uint32_t kDataEntrySize = 16;
constexpr std::uint32_t kHighBit = 0x80000000;  // a name's text, or a subdirectory
constexpr int kTreeLevels = 3;                  // type, name, language
// Far more than a program carries; a tree whose entries share subdirectories
// could otherwise name millions of resources, or visit millions of empty
// directories, in a few bytes.
constexpr std::size_t kMaxResources = 4096;
constexpr std::size_t kMaxEntriesVisited = kTreeLevels * kMaxResources;
constexpr std::uint32_t kDataAlignment = 8;

// The tree as it lies in the image: offsets count from the root directory,
// `size` bytes of the root's section are there to read.
struct Tree {
    const ByteVector& image;
    const PeImage& header;
    std::uint64_t root = 0;
    std::uint64_t size = 0;
    std::size_t entriesVisited = 0;
};

bool Within(const Tree& tree, std::uint64_t offset, std::uint64_t length) {
    return offset <= tree.size && length <= tree.size - offset;
}

std::string ReadKey(const Tree& tree, std::uint32_t field, ResourceKey& key) {
    key = ResourceKey{};
    if ((field & kHighBit) == 0) {
        key.id = static_cast<std::uint16_t>(field);
        return {};
    }
    const std::uint32_t at = field & ~kHighBit;
    if (!Within(tree, at, 2)) return "a resource name lies outside the resource section";
    const std::uint16_t length = LoadLittleEndian16(tree.image.data() + tree.root + at);
    if (!Within(tree, at + 2u, std::uint64_t{length} * 2)) return "a resource name runs past the resource section";
    key.isNamed = true;
    for (std::uint32_t i = 0; i < length; ++i) key.name += LoadLittleEndian16(tree.image.data() + tree.root + at + 2 + 2 * i);
    return {};
}

std::string ReadData(const Tree& tree, std::uint32_t at, Resource& resource) {
    if (!Within(tree, at, kDataEntrySize)) return "a resource's data entry lies outside the resource section";
    const unsigned char* entry = tree.image.data() + tree.root + at;
    const std::uint32_t address = LoadLittleEndian32(entry);
    const std::uint32_t size = LoadLittleEndian32(entry + 4);
    resource.codePage = LoadLittleEndian32(entry + 8);
    std::uint64_t offset = 0;
    if (size == 0) return {};
    if (!FileOffsetOfAddress(tree.header, address, offset) || offset > tree.image.size() ||
        size > tree.image.size() - offset)
        return "a resource's data (address " + std::to_string(address) + ", " + std::to_string(size) +
               " bytes) lies outside the file";
    resource.data.assign(tree.image.begin() + static_cast<std::ptrdiff_t>(offset),
                         tree.image.begin() + static_cast<std::ptrdiff_t>(offset + size));
    return {};
}

// The directory at `at` on `level` (0 for types), its resources appended to `out`.
std::string ReadDirectory(Tree& tree, std::uint32_t at, int level, Resource& path,
                          std::vector<Resource>& out) {
    if (!Within(tree, at, kDirectoryHeaderSize)) return "a resource directory lies outside the resource section";
    const unsigned char* directory = tree.image.data() + tree.root + at;
    const std::uint32_t count = std::uint32_t{LoadLittleEndian16(directory + 12)} + LoadLittleEndian16(directory + 14);
    if (!Within(tree, at + kDirectoryHeaderSize, std::uint64_t{count} * kDirectoryEntrySize))
        return "a resource directory's entries run past the resource section";
    for (std::uint32_t i = 0; i < count; ++i) {
        if (++tree.entriesVisited > kMaxEntriesVisited)
            return "the resource tree has more entries than " + std::to_string(kMaxResources) + " resources need";
        const unsigned char* entry = directory + kDirectoryHeaderSize + i * kDirectoryEntrySize;
        const std::uint32_t nameField = LoadLittleEndian32(entry);
        const std::uint32_t target = LoadLittleEndian32(entry + 4);
        const bool isDirectory = (target & kHighBit) != 0;
        if (isDirectory != (level + 1 < kTreeLevels))
            return "the resource tree is not three levels deep (type, name, language)";
        std::string problem;
        if (level == 0) problem = ReadKey(tree, nameField, path.type);
        else if (level == 1) problem = ReadKey(tree, nameField, path.name);
        else path.language = static_cast<std::uint16_t>(nameField);
        if (!problem.empty()) return problem;
        if (isDirectory) {
            problem = ReadDirectory(tree, target & ~kHighBit, level + 1, path, out);
            if (!problem.empty()) return problem;
            continue;
        }
        if (out.size() == kMaxResources) return "the resource tree names more than " + std::to_string(kMaxResources) + " resources";
        Resource resource = path;
        resource.data.clear();
        problem = ReadData(tree, target, resource);
        if (!problem.empty()) return problem;
        out.push_back(std::move(resource));
    }
    return {};
}

void AppendDirectoryHeader(ByteVector& out, std::size_t named, std::size_t numbered) {
    for (int i = 0; i < 3; ++i) AppendLittleEndian32(out, 0);  // characteristics, time stamp, version
    AppendLittleEndian16(out, static_cast<std::uint16_t>(named));
    AppendLittleEndian16(out, static_cast<std::uint16_t>(numbered));
}

std::uint32_t DirectorySize(std::size_t entries) {
    return kDirectoryHeaderSize + static_cast<std::uint32_t>(entries) * kDirectoryEntrySize;
}

// The sorted resources grouped as the tree's levels hold them.
struct NameNode {
    const ResourceKey* key;
    std::vector<const Resource*> languages;
};
struct TypeNode {
    const ResourceKey* key;
    std::vector<NameNode> names;
};

template <typename Node>
std::size_t NamedCount(const std::vector<Node>& nodes) {
    return static_cast<std::size_t>(
        std::count_if(nodes.begin(), nodes.end(), [](const Node& node) { return node.key->isNamed; }));
}

}  // namespace

bool operator==(const ResourceKey& a, const ResourceKey& b) {
    return a.isNamed == b.isNamed && (a.isNamed ? a.name == b.name : a.id == b.id);
}

bool operator<(const ResourceKey& a, const ResourceKey& b) {
    if (a.isNamed != b.isNamed) return a.isNamed;
    return a.isNamed ? a.name < b.name : a.id < b.id;
}

std::string ReadResources(const ByteVector& image, const PeImage& header, std::vector<Resource>& resources) {
    resources.clear();
    if (header.dataDirectories.size() <= kResourceDirectory) return {};
    const PeDataDirectory directory = header.dataDirectories[kResourceDirectory];
    if (directory.address == 0) return {};
    const int index = SectionIndexOfAddress(header, directory.address);
    std::uint64_t root = 0;
    if (index < 0 || !FileOffsetOfAddress(header, directory.address, root))
        return "the resource directory lies outside every section's data";
    const PeSection& section = header.sections[static_cast<std::size_t>(index)];
    const std::uint64_t sectionEnd = std::min<std::uint64_t>(std::uint64_t{section.rawOffset} + section.rawSize, image.size());
    if (root >= sectionEnd) return "the resource directory lies outside the file";
    Tree tree{image, header, root, sectionEnd - root};
    Resource path;
    return ReadDirectory(tree, 0, 0, path, resources);
}

ByteVector BuildResourceSection(std::vector<Resource> resources, std::uint32_t sectionAddress) {
    std::stable_sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
        if (!(a.type == b.type)) return a.type < b.type;
        if (!(a.name == b.name)) return a.name < b.name;
        return a.language < b.language;
    });
    std::vector<TypeNode> types;
    for (const Resource& resource : resources) {
        if (types.empty() || !(*types.back().key == resource.type)) types.push_back({&resource.type, {}});
        std::vector<NameNode>& names = types.back().names;
        if (names.empty() || !(*names.back().key == resource.name)) names.push_back({&resource.name, {}});
        names.back().languages.push_back(&resource);
    }

    // Directories first (root, types, names), then the data entries, the
    // names' texts and the data, each piece where the previous one ends.
    std::uint32_t directoriesSize = DirectorySize(types.size());
    std::vector<std::uint32_t> typeDirectory, nameDirectory;
    for (const TypeNode& type : types) {
        typeDirectory.push_back(directoriesSize);
        directoriesSize += DirectorySize(type.names.size());
    }
    for (const TypeNode& type : types)
        for (const NameNode& name : type.names) {
            nameDirectory.push_back(directoriesSize);
            directoriesSize += DirectorySize(name.languages.size());
        }
    const std::uint32_t dataEntries = directoriesSize;
    const std::uint32_t textsStart = dataEntries + static_cast<std::uint32_t>(resources.size()) * kDataEntrySize;
    ByteVector texts;
    const auto keyField = [&](const ResourceKey& key) -> std::uint32_t {
        if (!key.isNamed) return key.id;
        const std::uint32_t at = textsStart + static_cast<std::uint32_t>(texts.size());
        AppendLittleEndian16(texts, static_cast<std::uint16_t>(key.name.size()));
        for (const char16_t c : key.name) AppendLittleEndian16(texts, c);
        return kHighBit | at;
    };

    ByteVector out;
    AppendDirectoryHeader(out, NamedCount(types), types.size() - NamedCount(types));
    for (std::size_t t = 0; t < types.size(); ++t) {
        AppendLittleEndian32(out, keyField(*types[t].key));
        AppendLittleEndian32(out, kHighBit | typeDirectory[t]);
    }
    std::size_t nameIndex = 0;
    for (const TypeNode& type : types) {
        const std::size_t named = NamedCount(type.names);
        AppendDirectoryHeader(out, named, type.names.size() - named);
        for (const NameNode& name : type.names) {
            AppendLittleEndian32(out, keyField(*name.key));
            AppendLittleEndian32(out, kHighBit | nameDirectory[nameIndex++]);
        }
    }
    std::uint32_t leaf = 0;
    for (const TypeNode& type : types)
        for (const NameNode& name : type.names) {
            AppendDirectoryHeader(out, 0, name.languages.size());
            for (const Resource* resource : name.languages) {
                AppendLittleEndian32(out, resource->language);
                AppendLittleEndian32(out, dataEntries + kDataEntrySize * leaf++);
            }
        }

    // The data entries, with the data placed behind the texts.
    std::uint32_t dataAt = static_cast<std::uint32_t>(AlignUp(textsStart + texts.size(), kDataAlignment));
    for (const TypeNode& type : types)
        for (const NameNode& name : type.names)
            for (const Resource* resource : name.languages) {
                AppendLittleEndian32(out, sectionAddress + dataAt);
                AppendLittleEndian32(out, static_cast<std::uint32_t>(resource->data.size()));
                AppendLittleEndian32(out, resource->codePage);
                AppendLittleEndian32(out, 0);
                dataAt = static_cast<std::uint32_t>(AlignUp(dataAt + resource->data.size(), kDataAlignment));
            }
    out.insert(out.end(), texts.begin(), texts.end());
    for (const TypeNode& type : types)
        for (const NameNode& name : type.names)
            for (const Resource* resource : name.languages) {
                PadTo(out, kDataAlignment);
                out.insert(out.end(), resource->data.begin(), resource->data.end());
            }
    return out;
}

}  // namespace norix::formats
