/*
 * Checks the members of a setup in memory and gathers what is wrong as lines of text instead of
 * throwing. Library, profile and language files are each parsed and compared with fixed
 * expectations. Both archive kinds go through the same record reader and name check; the product
 * archive is also walked recursively into a flat list of installed entries, on which the later
 * lookups and totals rest. CheckProfile comes before CheckProductArchive, which needs its facts to
 * rename the brand's files.
 */
#include "support_setup_checks.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>

#include "codec/stream/byte_order.h"
#include "formats/archive_name.h"
#include "formats/archive_record.h"
#include "formats/archive_stream.h"
#include "formats/gbk_text.h"
#include "formats/installed_name.h"
#include "formats/payload_trailer.h"
#include "formats/pe_image.h"
#include "formats/profile_text.h"

namespace norixpack {
namespace {

using Bytes = std::vector<unsigned char>;
namespace fmt = norix::formats;

constexpr const char* kLibraryExports[] = {"BuffCompressToBuff", "BuffDecompressToBuff", "CompressFile",
                                           "UnCompressFile"};
constexpr const char* kLanguageFiles[] = {"0x0809.ini", "0x0804.ini", "0x0404.ini"};
constexpr int kMessageCount = 27;
// Must stay in capitals: it is compared with names that have been through Upper().
constexpr char kDefaultBrandExe[] = "NORIX.EXE";
constexpr char kUpdaterFolder[] = "update";
constexpr char kUpdaterName[] = "selfhood.exe";

// The returned reader refers to `data` and must not outlive it. Testing the offset first keeps the
// subtraction from wrapping: with 10 bytes, offset 8 and size 4 fail because 4 exceeds the 2 left.
fmt::ImageByteReader ReaderOver(const Bytes& data) {
    return [&data](std::uint64_t offset, unsigned char* buffer, std::size_t size) {
        if (offset > data.size() || size > data.size() - offset) return false;
        if (size > 0) std::memcpy(buffer, data.data() + offset, size);
        return true;
    };
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

struct Record {
    fmt::ArchiveRecordHeader header;
    Bytes data;
};

// Decodes one archive and reads its records; a problem ends the reading.
bool ReadRecords(const Bytes& compressed, const std::string& where, std::vector<Record>& records, Problems& problems) {
    // On false, `records` may still hold those read before the problem; both callers then stop
    // without using them.
    Bytes plain;
    try {
        plain = fmt::DecompressArchive(compressed);
    } catch (const std::exception& e) {
        problems.push_back(where + ": " + e.what());
        return false;
    }
    fmt::MemoryRecordSource source(plain.data(), plain.size());
    for (;;) {
        Record record;
        const fmt::RecordStatus status =
            fmt::ReadArchiveRecordHeader(source, std::numeric_limits<std::size_t>::max(), record.header);
        if (status == fmt::RecordStatus::End) return true;
        if (status != fmt::RecordStatus::Ok) {
            // Records count from 1 in messages: after two good records the broken one is "record
            // 3".
            problems.push_back(where + ", record " + std::to_string(records.size() + 1) + ": " +
                               fmt::RecordStatusText(status));
            return false;
        }
        record.data.resize(record.header.dataLength);
        if (!source.Read(record.data.data(), record.data.size())) {
            problems.push_back(where + ": cannot read record data");
            return false;
        }
        records.push_back(std::move(record));
    }
}

// The installed name of a record and whether it becomes a folder.
std::string InstalledName(const fmt::ArchiveRecordHeader& header, bool& isFolder) {
    // Cuts the four-character suffix off a nested archive's name, so "skins.dir" installs as the
    // folder "skins".
    isFolder = fmt::IsDirArchiveName(header.name);
    return isFolder ? header.name.substr(0, header.name.size() - 4) : header.name;
}

// Names of one folder against the setup's rule and against each other.
void CheckFolderNames(const std::vector<Record>& records, const std::string& where, Problems& problems) {
    // Keyed by the case-folded installed name, with the archived name as value for the message. A
    // file "Skins" and an archive "skins.dir" therefore clash, although their record names differ.
    std::map<std::string, std::string> seen;
    for (const Record& record : records) {
        bool isFolder = false;
        const std::string name = InstalledName(record.header, isFolder);
        const std::string problem = fmt::InstalledNameProblem(name, isFolder);
        if (!problem.empty()) problems.push_back(where + "'" + record.header.name + "': " + problem);
        // emplace keeps the first entry on a clash, so a third equal name is reported against the
        // first one as well.
        const auto [earlier, added] = seen.emplace(fmt::NameCaseKey(name), record.header.name);
        if (!added)
            problems.push_back(where + "'" + record.header.name + "' and '" + earlier->second +
                               "' differ only in letter case; one would overwrite the other");
    }
}

// The install worker's and the expansion's rename of the brand's files.
std::string BrandRenamed(const std::string& name, const ProfileFacts& profile) {
    // With main=Acme.exe, "Norix.exe" becomes "ACME.EXE" and "norix.exe.sha" becomes
    // "ACME.EXE.sha". When the brand is the default one, names keep the case they have in the
    // archive.
    if (profile.mainExeName == kDefaultBrandExe) return name;
    const std::string upper = Upper(name);
    if (upper == kDefaultBrandExe) return profile.mainExeName;
    if (upper == std::string(kDefaultBrandExe) + ".SHA") return profile.mainExeName + ".sha";
    return name;
}

// Appends one archive's entries to `tree`, each folder directly followed by everything below it.
// `prefix` is empty at the top and otherwise ends in a backslash, so names can simply be appended.
// A nested archive that cannot be read adds a problem but does not stop its siblings from being
// walked.
void WalkProduct(const Bytes& compressed, const std::string& prefix, int depth, const ProfileFacts& profile,
                 std::vector<InstalledEntry>& tree, Problems& problems) {
    const std::string where = "product archive" + (prefix.empty() ? std::string() : " " + prefix);
    std::vector<Record> records;
    if (!ReadRecords(compressed, where, records, problems)) return;
    CheckFolderNames(records, "product archive: " + prefix, problems);
    for (const Record& record : records) {
        bool isFolder = false;
        const std::string name = InstalledName(record.header, isFolder);
        InstalledEntry entry;
        entry.isFolder = isFolder;
        entry.depth = depth;
        if (!isFolder) {
            entry.path = prefix + BrandRenamed(name, profile);
            entry.size = record.data.size();
            tree.push_back(entry);
            continue;
        }
        entry.path = prefix + name + "\\";
        // An index, not a reference: the recursive call appends to `tree` and may move its
        // storage.
        const std::size_t at = tree.size();
        tree.push_back(entry);
        // An empty member makes an empty folder.
        if (!record.data.empty()) WalkProduct(record.data, entry.path, depth + 1, profile, tree, problems);
        // All entries after `at` lie below this folder at this point, at whatever depth.
        // Subfolders are skipped because their files are in the list themselves: with a 10-byte
        // file in "a" and a 5-byte file in "a\b", "b" gets 5 bytes and 1 file, "a" 15 bytes and 2
        // files.
        for (std::size_t i = at + 1; i < tree.size(); ++i)
            if (!tree[i].isFolder) {
                tree[at].size += tree[i].size;
                ++tree[at].files;
            }
    }
}

bool HasEntry(const std::vector<InstalledEntry>& tree, const std::string& path) {
    // Folds the whole path, so a name without a backslash matches only a file at the top.
    const std::string key = fmt::NameCaseKey(path);
    return std::any_of(tree.begin(), tree.end(),
                       [&](const InstalledEntry& e) { return !e.isFolder && fmt::NameCaseKey(e.path) == key; });
}

}  // namespace

bool ChecksumHolds(const Bytes& image, const fmt::PeImage& header) {
    unsigned char field[4];
    if (!ReaderOver(image)(header.checksumFieldOffset, field, 4)) return false;
    const std::uint32_t stored = norix::codec::LoadLittleEndian32(field);
    if (stored == 0) return true;  // not every linker fills it in
    // The sum leaves out the checksum field itself, hence the offset.
    fmt::PeChecksum checksum(header.checksumFieldOffset);
    checksum.Add(image.data(), image.size());
    return checksum.Finish() == stored;
}

Problems CheckLibrary(const Bytes& library, std::uint16_t stubMachine) {
    fmt::PeImage image;
    // Nothing further can be checked without a parsed header; the later checks are independent and
    // may all report.
    if (!fmt::ReadPeImage(library.size(), ReaderOver(library), image)) return {"the library is no Windows PE image"};
    Problems problems;
    if (!ChecksumHolds(library, image)) problems.push_back("the library's PE checksum does not match its bytes: it is damaged");
    if (!image.isDll) problems.push_back("the library is a program, not a DLL");
    if (image.machine != stubMachine)
        problems.push_back("the library is built for " + fmt::MachineName(image.machine) + ", the setup program for " +
                           fmt::MachineName(stubMachine) + "; the setup could not load it");
    std::vector<std::string> names;
    fmt::ReadPeExportNames(library.size(), ReaderOver(library), image, names);
    // Export names are compared exactly, letter case included.
    for (const char* wanted : kLibraryExports)
        if (std::find(names.begin(), names.end(), wanted) == names.end())
            problems.push_back(std::string("the library does not export ") + wanted);
    return problems;
}

Problems CheckProfile(const Bytes& profile, ProfileFacts& facts) {
    const std::string text(profile.begin(), profile.end());
    const std::optional<std::string> main = fmt::ReadProfileValue(text, fmt::kProfileSection, fmt::kProfileMainKey);
    if (!main) return {"the profile has no key main in section [brimset]"};
    // Filled before the remaining checks, so the caller has these facts even when a problem is
    // returned; without the key, `facts` stays as it was.
    facts.main = *main;
    facts.mainExeName = Upper(*main);
    facts.brandName = fmt::BrandNameOfMainProgram(*main);
    // "NORIX.exe" leaves "NORIX", while ".exe" leaves nothing.
    if (main->size() <= 4) return {"the profile's main=" + *main + " leaves no brand name once its last four characters go"};
    const std::string problem = fmt::InstalledNameProblem(*main, false);
    if (!problem.empty()) return {"the profile's main=" + *main + " is no file name the setup can install: " + problem};
    return {};
}

Problems CheckLanguageFile(const std::string& name, const Bytes& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    const std::string gbk = fmt::GbkTextProblem(text);
    if (!gbk.empty()) return {name + " is not GBK text: " + gbk};
    Problems problems;
    // Gathers the absent keys into one line, such as "3, 7". Only the presence of a key counts,
    // not its text.
    std::string missing;
    for (int key = 1; key <= kMessageCount; ++key)
        if (!fmt::ReadProfileValue(text, "Messages", std::to_string(key)))
            missing += (missing.empty() ? "" : ", ") + std::to_string(key);
    if (!missing.empty()) problems.push_back(name + " lacks message " + missing + " of section [Messages]");
    return problems;
}

Problems CheckLanguageArchive(const Bytes& compressed) {
    Problems problems;
    std::vector<Record> records;
    if (!ReadRecords(compressed, "language archive", records, problems)) return problems;
    CheckFolderNames(records, "language archive: ", problems);
    for (const char* wanted : kLanguageFiles) {
        // Takes the first match in any letter case; further ones were already reported by
        // CheckFolderNames. Other files in the archive are no problem here.
        const auto found = std::find_if(records.begin(), records.end(), [&](const Record& r) {
            return fmt::NameCaseKey(r.header.name) == fmt::NameCaseKey(wanted);
        });
        if (found == records.end()) {
            problems.push_back(std::string("language archive: no ") + wanted);
            continue;
        }
        for (const std::string& p : CheckLanguageFile(wanted, found->data)) problems.push_back("language archive: " + p);
    }
    // Unpacked into the workspace, beside the payload's members.
    for (const Record& record : records)
        for (int i = 0; i < fmt::kPayloadMemberCount; ++i)
            if (fmt::NameCaseKey(record.header.name) == fmt::NameCaseKey(fmt::PayloadMemberFileName(i)))
                problems.push_back("language archive: '" + record.header.name +
                                   "' would overwrite the payload member of that name in the workspace");
    return problems;
}

Problems CheckProductArchive(const Bytes& compressed, const ProfileFacts& profile, std::vector<InstalledEntry>& tree) {
    Problems problems;
    tree.clear();
    WalkProduct(compressed, "", 0, profile, tree, problems);
    // After a failed walk the tree may be incomplete, and the lookups below could report files as
    // absent that merely were not reached.
    if (!problems.empty()) return problems;
    // The tree already holds the renamed names, so this finds the executable whether it was
    // archived under the brand's name or the default one.
    if (!profile.mainExeName.empty() && !HasEntry(tree, profile.mainExeName))
        problems.push_back("product archive: no " + profile.main + " (nor NORIX.exe to rename) at the top, where the setup starts and links the brand's executable");
    if (!HasEntry(tree, std::string(kUpdaterFolder) + "\\" + kUpdaterName))
        problems.push_back(std::string("product archive: no ") + kUpdaterFolder + "\\" + kUpdaterName +
                           ", the updater the setup copies into the Windows folder");
    return problems;
}

Problems CheckProductRecords(const Bytes& compressed, FolderTotals& totals) {
    Problems problems;
    std::vector<InstalledEntry> tree;
    // The default executable name makes BrandRenamed return each name unchanged, so no profile is
    // needed.
    WalkProduct(compressed, "", 0, ProfileFacts{"", "", kDefaultBrandExe}, tree, problems);
    totals = FolderTotals{};
    for (const InstalledEntry& entry : tree) {
        if (entry.isFolder) ++totals.folders;
        else {
            ++totals.files;
            // Only files add bytes: a folder's size already repeats those of the files below it.
            // The totals are filled even when problems were found, and then cover what could be
            // read.
            totals.bytes += entry.size;
        }
    }
    return problems;
}

}  // namespace norixpack
