/*
 * Checks the library, profile and language files of a setup and returns the problems as lines of
 * text. Findings are gathered where they are independent, but a check whose input cannot be read
 * or parsed returns at once. CheckProfile also fills the facts that BrandRenamed later uses to
 * work out installed names. CheckLanguageArchive unpacks the archive and passes the wanted files
 * it finds to CheckLanguageFile.
 */
#include "tools/norixpack/setup_checks/member_checks.h"

#include <algorithm>

#include "bytes/byte_order.h"
#include "formats/byte_reader.h"
#include "formats/gbk_text.h"
#include "formats/installed_name.h"
#include "formats/payload_trailer.h"
#include "formats/setup_profile.h"
#include "formats/profile_text.h"
#include "tools/norixpack/setup_checks/archive_members.h"

namespace norixpack {
namespace {

using Bytes = std::vector<unsigned char>;
namespace fmt = norix::formats;

constexpr const char* kLibraryExports[] = {"BuffCompressToBuff", "BuffDecompressToBuff", "CompressFile",
                                           "UnCompressFile"};
constexpr const char* kLanguageFiles[] = {"0x0809.ini", "0x0804.ini", "0x0404.ini"};
constexpr int kMessageCount = 27;
constexpr char kDefaultBrandExe[] = "NORIX.EXE";

// Changes only the bytes a to z, whatever the locale, so comparisons built on it ignore ASCII
// letter case alone.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

bool ChecksumHolds(const Bytes& image, const fmt::PeImage& header) {
    unsigned char field[4];
    // A field that cannot be read counts as a mismatch, unlike one that holds zero.
    if (!fmt::ReaderOver(image)(header.checksumFieldOffset, field, 4)) return false;
    const std::uint32_t stored = norix::LoadLittleEndian32(field);
    if (stored == 0) return true;  // not every linker fills it in
    // The stored value cannot be part of its own sum, so the calculation is told where the field
    // lies and the whole image can be passed in.
    fmt::PeChecksum checksum(header.checksumFieldOffset);
    checksum.Add(image.data(), image.size());
    return checksum.Finish() == stored;
}

Problems CheckLibrary(const Bytes& library, std::uint16_t stubMachine) {
    fmt::PeImage image;
    // Without a parsed header the later checks have nothing to work on, so this problem is
    // returned alone; the ones below add up.
    if (!fmt::ReadPeImage(library.size(), fmt::ReaderOver(library), image)) return {"the library is no Windows PE image"};
    Problems problems;
    if (!ChecksumHolds(library, image)) problems.push_back("the library's PE checksum does not match its bytes: it is damaged");
    if (!image.isDll) problems.push_back("the library is a program, not a DLL");
    if (image.machine != stubMachine)
        problems.push_back("the library is built for " + fmt::MachineName(image.machine) + ", the setup program for " +
                           fmt::MachineName(stubMachine) + "; the setup could not load it");
    std::vector<std::string> names;
    // If no names are found the list stays empty and each wanted function is reported as missing.
    // The match is exact, letter case included.
    fmt::ReadPeExportNames(library.size(), fmt::ReaderOver(library), image, names);
    for (const char* wanted : kLibraryExports)
        if (std::find(names.begin(), names.end(), wanted) == names.end())
            problems.push_back(std::string("the library does not export ") + wanted);
    return problems;
}

Problems CheckProfile(const Bytes& profile, ProfileFacts& facts) {
    const std::string text(profile.begin(), profile.end());
    const std::optional<std::string> main = fmt::ReadProfileValue(text, fmt::kProfileSection, fmt::kProfileMainKey);
    if (!main) return {"the profile has no key main in section [brimset]"};
    // Filled before main is judged, so the caller has the names even when main is refused below.
    // Without a main key the facts are left untouched.
    facts.main = *main;
    facts.mainExeName = Upper(*main);
    facts.brandName = fmt::BrandNameOfMainProgram(*main);
    // The brand name is main less four characters: "a.exe" leaves "a", while ".exe" leaves nothing
    // and is refused.
    if (main->size() <= 4) return {"the profile's main=" + *main + " leaves no brand name once its last four characters go"};
    const std::string problem = fmt::InstalledNameProblem(*main, false);
    if (!problem.empty()) return {"the profile's main=" + *main + " is no file name the setup can install: " + problem};
    return {};
}

std::string BrandRenamed(const std::string& name, const ProfileFacts& profile) {
    // A main that is already NORIX.exe needs no rename, and leaving here keeps the file's own
    // letter case.
    if (profile.mainExeName.empty() || profile.mainExeName == kDefaultBrandExe) return name;
    const std::string upper = Upper(name);
    // With main "Demo.exe", "norix.exe" becomes "DEMO.EXE" and "NORIX.exe.sha" becomes
    // "DEMO.EXE.sha". The name must match whole, so pass a bare file name, not a path.
    if (upper == kDefaultBrandExe) return profile.mainExeName;
    if (upper == std::string(kDefaultBrandExe) + ".SHA") return profile.mainExeName + ".sha";
    return name;
}

Problems CheckLanguageFile(const std::string& name, const Bytes& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    // Text that fails the encoding check is not searched for messages, so its missing keys are not
    // reported.
    const std::string gbk = fmt::GbkTextProblem(text);
    if (!gbk.empty()) return {name + " is not GBK text: " + gbk};
    Problems problems;
    std::string missing;
    // Gathers the absent keys into one problem: without 3 and 7 the line reads "lacks message 3,
    // 7".
    for (int key = 1; key <= kMessageCount; ++key)
        if (!fmt::ReadProfileValue(text, "Messages", std::to_string(key)))
            missing += (missing.empty() ? "" : ", ") + std::to_string(key);
    if (!missing.empty()) problems.push_back(name + " lacks message " + missing + " of section [Messages]");
    return problems;
}

Problems CheckLanguageArchive(const Bytes& compressed) {
    std::vector<ArchiveMember> members;
    const std::string unreadable = ReadArchiveMembers(compressed, "language archive", members);
    // Members read before the failure are not checked, since files beyond that point would wrongly
    // be reported as absent.
    if (!unreadable.empty()) return {unreadable};
    Problems problems;
    CheckFolderNames(members, "language archive: ", problems);
    for (const char* wanted : kLanguageFiles) {
        // Finds the first member of that name whatever its letter case; problems then use the
        // wanted spelling.
        const auto found = std::find_if(members.begin(), members.end(), [&](const ArchiveMember& m) {
            return fmt::NameCaseKey(m.header.name) == fmt::NameCaseKey(wanted);
        });
        if (found == members.end()) {
            problems.push_back(std::string("language archive: no ") + wanted);
            // A missing file does not end the loop, so the other languages are still checked.
            continue;
        }
        for (const std::string& p : CheckLanguageFile(wanted, found->data)) problems.push_back("language archive: " + p);
    }
    // Unpacked into the workspace, beside the payload's members.
    for (const ArchiveMember& member : members)
        for (int i = 0; i < fmt::kPayloadMemberCount; ++i)
            if (fmt::NameCaseKey(member.header.name) == fmt::NameCaseKey(fmt::PayloadMemberFileName(i)))
                problems.push_back("language archive: '" + member.header.name +
                                   "' would overwrite the payload member of that name in the workspace");
    return problems;
}

}  // namespace norixpack
