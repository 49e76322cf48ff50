#include "tools/norixpack/setup_checks/setup_verification.h"

#include <cstdarg>
#include <limits>
#include <optional>
#include <string>

#include "formats/byte_reader.h"
#include "formats/installed_name.h"
#include "formats/payload_trailer.h"
#include "formats/setup_profile.h"
#include "formats/pe_image.h"
#include "formats/profile_text.h"
#include "tools/norixpack/setup_checks/member_checks.h"
#include "tools/norixpack/setup_checks/publisher_report.h"

namespace norixpack {
namespace {

namespace fmt = norix::formats;
using Bytes = std::vector<unsigned char>;

void Report(std::FILE* out, const char* format, ...) {
    if (out == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
}

const char* PayloadStatusText(fmt::PayloadStatus status) {
    switch (status) {
        case fmt::PayloadStatus::Ok: return "ok";
        case fmt::PayloadStatus::NoEndMarker: return "no payload: the file does not end in the marker \"norix\"";
        case fmt::PayloadStatus::LengthUnreadable: return "a member's length field lies before the start of the file";
        case fmt::PayloadStatus::ZeroLength: return "a member's length is 0";
        case fmt::PayloadStatus::MemberBeforeStart: return "a member is longer than the bytes in front of it";
        case fmt::PayloadStatus::PayloadTooLarge: return "the payload is larger than the setup's 2 GiB";
        case fmt::PayloadStatus::BadIndex: break;
    }
    return "the trailer cannot be read";
}

// Names are GBK; shown as they are (a GBK terminal shows them right).
std::string Size(std::uint64_t bytes) { return std::to_string(bytes) + " bytes"; }

void Add(Problems& to, const Problems& from, const char* prefix = "") {
    for (const std::string& p : from) to.push_back(prefix + p);
}

// A decimal byte count: digits only, within 64 bits.
std::optional<std::uint64_t> ByteCount(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// The sizes norixpack setup records in the profile, against what the product
// archive gives. A profile without them (a setup packed before they were
// recorded) has nothing to compare.
void CheckRecordedSizes(const Bytes& profile, const ProductTotals& product, std::FILE* out, Problems& problems) {
    const std::string text(profile.begin(), profile.end());
    const struct {
        const char* key;
        std::uint64_t counted;
        std::optional<std::string> recorded;
    } sizes[] = {
        {fmt::kInstalledSizeKey, product.bytes,
         fmt::ReadProfileValue(text, fmt::kSetupSizesSection, fmt::kInstalledSizeKey)},
        {fmt::kExpansionSizeKey, product.directoryArchiveBytes,
         fmt::ReadProfileValue(text, fmt::kSetupSizesSection, fmt::kExpansionSizeKey)},
    };
    if (!sizes[0].recorded && !sizes[1].recorded) {
        Report(out, "sizes:     none in the profile\n");
        return;
    }
    Report(out, "sizes:     %s=%s, %s=%s\n", sizes[0].key, sizes[0].recorded.value_or("(none)").c_str(), sizes[1].key,
           sizes[1].recorded.value_or("(none)").c_str());
    for (const auto& size : sizes)
        if (!size.recorded || ByteCount(*size.recorded) != size.counted)
            problems.push_back(std::string("profile: [") + fmt::kSetupSizesSection + "] " + size.key + "=" +
                               size.recorded.value_or("(none)") + " where the product archive gives " +
                               std::to_string(size.counted) + "; the setup would check the drive for the wrong size");
}

// Whether the setup carries its own uninstaller: the profile says so, and the
// product has it at the top, where the entry points.
void CheckCarriedUninstaller(const Bytes& profile, const std::vector<InstalledEntry>& tree, std::FILE* out,
                             Problems& problems) {
    const std::string text(profile.begin(), profile.end());
    const bool carried = fmt::ReadProfileValue(text, fmt::kUninstallSection, fmt::kUninstallOwnUninstallerKey) ==
                         std::optional<std::string>(fmt::kUninstallOwnUninstallerValue);
    if (!carried) {
        Report(out, "uninstaller: none\n");
        return;
    }
    const std::string key = fmt::NameCaseKey(fmt::kUninstallerFileName);
    for (const InstalledEntry& entry : tree)
        if (entry.depth == 0 && !entry.isFolder && fmt::NameCaseKey(entry.path) == key) {
            Report(out, "uninstaller: carried, %s of %s\n", fmt::kUninstallerFileName, Size(entry.size).c_str());
            return;
        }
    problems.push_back(std::string("product archive: no top-level ") + fmt::kUninstallerFileName + ", which [" +
                       fmt::kUninstallSection + "] " + fmt::kUninstallOwnUninstallerKey +
                       "=1 says the setup carries; the entry would name a missing uninstaller");
}

}  // namespace

Verification VerifySetup(const Bytes& file, std::FILE* out, TerminalTextOfGbk terminalText) {
    const auto shown = [terminalText](const std::string& gbk) { return terminalText ? terminalText(gbk) : gbk; };
    Verification result;
    Problems& problems = result.problems;
    const fmt::ByteReader read = fmt::ReaderOver(file);

    fmt::PeImage stub;
    if (!fmt::ReadPeImage(file.size(), read, stub)) {
        problems.push_back("program: not a Windows PE program");
    } else {
        result.machine = stub.machine;
        Report(out, "program:   %s %s, %s\n", fmt::MachineName(stub.machine).c_str(), stub.isDll ? "DLL" : "program",
                    Size(file.size()).c_str());
        if (stub.isDll) problems.push_back("program: a DLL, not a program");
        if (!ChecksumHolds(file, stub)) problems.push_back("program: the file's PE checksum does not match its bytes: it is damaged");
        if (fmt::HasCertificateTableAtEnd(stub, file.size()))
            Report(out, "signature: certificate table of %u bytes at offset %u, at the end of the file\n",
                        stub.certificateSize, stub.certificateOffset);
        else if (stub.certificateOffset != 0 || stub.certificateSize != 0)
            problems.push_back("signature: the certificate table entry (offset " +
                               std::to_string(stub.certificateOffset) + ", " + std::to_string(stub.certificateSize) +
                               " bytes) does not end at the end of the file; the setup ignores it");
        else
            Report(out, "signature: none\n");
        std::vector<std::string> lines;
        Add(problems, DescribeProgramResources(file, stub, lines));
        for (const std::string& line : lines) Report(out, "%s\n", line.c_str());
    }

    fmt::PayloadMemberLocation members[fmt::kPayloadMemberCount];
    const fmt::PayloadStatus status = fmt::LocatePayload(file.size(), read, members);
    if (status != fmt::PayloadStatus::Ok) {
        problems.push_back(std::string("trailer: ") + PayloadStatusText(status));
        return result;
    }
    Bytes data[fmt::kPayloadMemberCount];
    for (int i = 0; i < fmt::kPayloadMemberCount; ++i) {
        data[i].assign(file.begin() + static_cast<std::ptrdiff_t>(members[i].offset),
                       file.begin() + static_cast<std::ptrdiff_t>(members[i].offset + members[i].length));
        Report(out, "member %d:  %-16s %s at offset %llu\n", i, fmt::PayloadMemberFileName(i),
                    Size(members[i].length).c_str(), static_cast<unsigned long long>(members[i].offset));
    }

    Add(problems, CheckLibrary(data[fmt::LibraryMember], stub.machine), "library: ");
    ProfileFacts& profile = result.profile;
    result.profileText = data[fmt::ProfileMember];
    const Problems profileProblems = CheckProfile(data[fmt::ProfileMember], profile);
    Add(problems, profileProblems, "profile: ");
    if (profileProblems.empty())
        Report(out, "profile:   main=%s (brand %s, executable %s)\n", shown(profile.main).c_str(),
                    shown(profile.brandName).c_str(), shown(profile.mainExeName).c_str());
    if (const std::optional<std::string> uninstall = DescribeUninstallEntry(data[fmt::ProfileMember])) {
        // A profile that starts with a UTF-8 byte order mark holds UTF-8 already.
        const Bytes& text = data[fmt::ProfileMember];
        const bool utf8 = fmt::StartsWithUtf8ByteOrderMark(std::string(text.begin(), text.end()));
        Report(out, "%s\n", (utf8 ? *uninstall : shown(*uninstall)).c_str());
    }
    Add(problems, CheckLanguageArchive(data[fmt::LanguageArchiveMember]));
    const Problems productProblems = CheckProductArchive(data[fmt::ProductArchiveMember], profile, result.tree);
    Add(problems, productProblems);

    const ProductTotals totals = TotalsOf(result.tree);
    Report(out, "product:   %llu files in %llu folders, %s\n", static_cast<unsigned long long>(totals.files),
                static_cast<unsigned long long>(totals.folders), Size(totals.bytes).c_str());
    for (const InstalledEntry& entry : result.tree)
        if (entry.isFolder)
            Report(out, "  %*s%-*s %6llu files %14s\n", entry.depth * 2, "", 30 - entry.depth * 2,
                        shown(entry.path).c_str(),
                        static_cast<unsigned long long>(entry.files), Size(entry.size).c_str());
    if (productProblems.empty()) {
        CheckRecordedSizes(data[fmt::ProfileMember], totals, out, problems);
        CheckCarriedUninstaller(data[fmt::ProfileMember], result.tree, out, problems);
    }
    return result;
}

}  // namespace norixpack
