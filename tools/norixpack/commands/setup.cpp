// norixpack setup: the setup program followed by its payload of four members.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bytes/byte_order.h"
#include "formats/byte_reader.h"
#include "formats/payload_trailer.h"
#include "formats/setup_profile.h"
#include "formats/pe_image.h"
#include "formats/profile_text.h"
#include "tools/norixpack/commands/carried_uninstaller.h"
#include "tools/norixpack/commands/cli.h"
#include "tools/norixpack/commands/installed_kit.h"
#include "tools/norixpack/commands/publisher_options.h"
#include "tools/norixpack/commands/threads_option.h"
#include "tools/norixpack/host/folder_archive.h"
#include "tools/norixpack/host/host_files.h"
#include "tools/norixpack/host/output_file.h"
#include "tools/norixpack/host/progress.h"
#include "tools/norixpack/setup_checks/member_checks.h"
#include "tools/norixpack/setup_checks/product_check.h"

namespace norixpack {
namespace {

using norix::formats::kPayloadMemberCount;
namespace fmt = norix::formats;

// The option that names each payload member, by payload index.
constexpr const char* kMemberOptions[kPayloadMemberCount] = {"--product", "--languages", "--library", "--profile"};

struct SetupArguments {
    std::string stub;
    std::string uninstaller;  // the program a setup carries, with --uninstaller
    std::string output;
    std::string members[kPayloadMemberCount];  // by payload index
    int threads = 1;
    std::optional<PublisherDetails> publisher;
};

bool CarriesUninstaller(const SetupArguments& parsed) { return parsed.publisher && parsed.publisher->ownUninstaller; }

// What is not given comes from norixpack's installation, for the architecture
// --arch names.
void TakeInstalledDefaults(SetupArguments& parsed, const std::string& arch) {
    CheckArch(arch);
    if (parsed.stub.empty()) parsed.stub = InstalledKitPath(KitPart::Stub, arch);
    if (CarriesUninstaller(parsed) && parsed.uninstaller.empty())
        parsed.uninstaller = InstalledKitPath(KitPart::Uninstaller, arch);
    std::string& library = parsed.members[fmt::LibraryMember];
    if (library.empty()) library = InstalledKitPath(KitPart::Library, arch);
    std::string& languages = parsed.members[fmt::LanguageArchiveMember];
    if (languages.empty()) languages = InstalledKitPath(KitPart::Languages, arch);
}

SetupArguments ParseSetupArguments(const Arguments& options) {
    Arguments args = options;
    const int threads = TakeThreadsOption(args);
    SetupArguments parsed;
    std::string arch;
    parsed.threads = threads;
    parsed.publisher = TakePublisherOptions(args);
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) throw CliError("option " + args[i] + " needs a value; " + UsageLine("setup"));
        const std::string& option = args[i];
        const std::string& value = args[i + 1];
        std::string* slot = nullptr;
        if (option == "--stub") slot = &parsed.stub;
        else if (option == "--uninstaller-program") slot = &parsed.uninstaller;
        else if (option == "-o") slot = &parsed.output;
        else if (option == "--arch") slot = &arch;
        for (int member = 0; member < kPayloadMemberCount; ++member)
            if (option == kMemberOptions[member]) slot = &parsed.members[member];
        if (slot == nullptr) throw CliError("unknown option " + option + "; " + UsageLine("setup"));
        if (!slot->empty()) throw CliError("option " + option + " given twice");
        *slot = value;
    }
    if (parsed.output.empty() || parsed.members[fmt::ProfileMember].empty() ||
        parsed.members[fmt::ProductArchiveMember].empty())
        throw CliError(UsageLine("setup"));
    if (!parsed.uninstaller.empty() && !CarriesUninstaller(parsed))
        throw CliError("--uninstaller-program goes with --uninstaller");
    TakeInstalledDefaults(parsed, arch.empty() ? kDefaultArch : arch);
    return parsed;
}

void RefuseOutputThatIsAnInput(const SetupArguments& parsed) {
    const std::string output = CanonicalHostPath(parsed.output);
    std::vector<std::string> inputs(std::begin(parsed.members), std::end(parsed.members));
    inputs.push_back(parsed.stub);
    if (!parsed.uninstaller.empty()) inputs.push_back(parsed.uninstaller);
    if (parsed.publisher) inputs.push_back(parsed.publisher->iconPath);
    for (const std::string& input : inputs)
        if (CanonicalHostPath(input) == output)
            throw CliError("the output '" + parsed.output + "' is also an input; it would destroy '" + input + "'");
}

using Bytes = std::vector<unsigned char>;

bool IsArchiveMember(int index) { return index == fmt::ProductArchiveMember || index == fmt::LanguageArchiveMember; }

// A file is taken as it is; a folder given for an archive member is archived later.
Bytes LoadFile(const std::string& path) {
    if (!IsHostFile(path)) throw CliError("'" + path + "' is missing or not a file");
    // Refused before reading, so that an oversized file is never loaded.
    if (HostFileSize(path) > fmt::kMaxPayloadSize)
        throw CliError("'" + path + "' is larger than the 2 GiB a setup's payload can hold");
    Bytes data = ReadHostFile(path);
    if (data.empty()) throw CliError("'" + path + "' is empty; every payload member needs at least one byte");
    return data;
}

struct Inputs {
    Bytes stub;
    fmt::PeImage stubImage;
    Bytes uninstaller;  // empty unless the setup carries it
    Bytes members[kPayloadMemberCount];
    bool isFolder[kPayloadMemberCount] = {};
    ProductTotals product;
};

void Collect(Problems& all, const Problems& found, const SetupArguments& parsed, int member) {
    for (const std::string& problem : found)
        all.push_back(std::string(kMemberOptions[member]) + " '" + parsed.members[member] + "': " + problem);
}

// An archive member decodes and holds what the setup needs; the product's
// check also counts what the product installs.
Problems CheckArchiveMember(Inputs& inputs, int member) {
    if (member == fmt::LanguageArchiveMember) return CheckLanguageArchive(inputs.members[member]);
    return CheckProductRecords(inputs.members[member], inputs.product);
}

// The stub's own version resource and icon give way to the publisher's.
void ApplyPublisher(Inputs& inputs, const SetupArguments& parsed, const std::vector<fmt::IconImage>& icon,
                    Problems& problems) {
    const std::string problem = ApplyPublisherResources(inputs.stub, *parsed.publisher, icon, parsed.output);
    if (!problem.empty()) problems.push_back("--stub '" + parsed.stub + "': " + problem);
    else if (!fmt::ReadPeImage(inputs.stub.size(), fmt::ReaderOver(inputs.stub), inputs.stubImage))
        problems.push_back("--stub '" + parsed.stub + "': no PE program once its resources are rewritten");
}

// The checked product archive takes the uninstaller as its top-level file,
// which the install counts like every other.
void CarryUninstaller(Inputs& inputs, const SetupArguments& parsed) {
    Bytes& product = inputs.members[fmt::ProductArchiveMember];
    product = WithCarriedUninstaller(product, parsed.members[fmt::ProductArchiveMember], inputs.uninstaller,
                                     parsed.uninstaller, parsed.threads);
    ++inputs.product.files;
    inputs.product.bytes += inputs.uninstaller.size();
}

// Everything the setup would trip over, found before anything is written.
Inputs LoadAndCheckInputs(const SetupArguments& parsed) {
    Inputs inputs;
    Problems problems;
    std::vector<fmt::IconImage> icon;
    if (parsed.publisher) icon = LoadPublisherIcon(parsed.publisher->iconPath);
    inputs.stub = ReadHostFile(parsed.stub);
    if (inputs.stub.empty()) throw CliError("the stub '" + parsed.stub + "' is empty");
    if (!fmt::ReadPeImage(inputs.stub.size(), fmt::ReaderOver(inputs.stub), inputs.stubImage))
        problems.push_back("--stub '" + parsed.stub + "': not a Windows PE program");
    else if (inputs.stubImage.isDll)
        problems.push_back("--stub '" + parsed.stub + "': a DLL, not the setup program");
    else if (inputs.stubImage.securityDirectoryOffset == 0)
        problems.push_back("--stub '" + parsed.stub + "': its header has no certificate table entry, so it cannot be signed");
    else if (parsed.publisher)
        ApplyPublisher(inputs, parsed, icon, problems);

    std::uint64_t totalFiles = 0, totalBytes = 0;
    for (int i = 0; i < kPayloadMemberCount; ++i) {
        const std::string& path = parsed.members[i];
        inputs.isFolder[i] = IsArchiveMember(i) && IsHostFolder(path);
        if (!inputs.isFolder[i]) {
            inputs.members[i] = LoadFile(path);
            continue;
        }
        const FolderTotals totals = ScanFolder(path);
        totalFiles += totals.files;
        totalBytes += totals.bytes;
    }
    if (problems.empty())
        Collect(problems, CheckLibrary(inputs.members[fmt::LibraryMember], inputs.stubImage.machine), parsed,
                fmt::LibraryMember);
    if (CarriesUninstaller(parsed)) {
        inputs.uninstaller = LoadFile(parsed.uninstaller);
        if (problems.empty())
            for (const std::string& problem : CheckUninstallerProgram(inputs.uninstaller, inputs.stubImage.machine))
                problems.push_back("--uninstaller-program '" + parsed.uninstaller + "': " + problem);
    }
    ProfileFacts profile;
    const Problems profileProblems = CheckProfile(inputs.members[fmt::ProfileMember], profile);
    Collect(problems, profileProblems, parsed, fmt::ProfileMember);
    if (profileProblems.empty() && parsed.publisher && parsed.publisher->uninstallEntry) {
        const std::string problem = RecordUninstallEntry(inputs.members[fmt::ProfileMember], *parsed.publisher);
        if (!problem.empty()) Collect(problems, {problem}, parsed, fmt::ProfileMember);
    }
    // A file given for an archive member is read through before anything is
    // built, a folder's archive once it is built: the same check for both.
    const int archiveMembers[] = {fmt::LanguageArchiveMember, fmt::ProductArchiveMember};
    for (const int member : archiveMembers)
        if (!inputs.isFolder[member]) Collect(problems, CheckArchiveMember(inputs, member), parsed, member);
    if (problems.empty()) {
        PackProgress progress(totalFiles, totalBytes);
        for (int i = 0; i < kPayloadMemberCount; ++i)
            if (inputs.isFolder[i]) inputs.members[i] = BuildFolderArchive(parsed.members[i], &progress, parsed.threads);
    }
    for (const int member : archiveMembers)
        if (problems.empty() && inputs.isFolder[member])
            Collect(problems, CheckArchiveMember(inputs, member), parsed, member);
    if (!problems.empty()) throw CliError(problems);
    if (CarriesUninstaller(parsed)) CarryUninstaller(inputs, parsed);
    return inputs;
}

// What the install takes on the target drive, which the setup checks before
// it writes anything: counted from the product archive as packed, whether it
// came ready-made or from a folder. Written as ASCII digits, which read the
// same in every encoding norixpack accepts a profile in (GBK, UTF-8).
void RecordInstallSizes(Bytes& profile, const ProductTotals& product) {
    std::string text(profile.begin(), profile.end());
    text = fmt::WriteProfileValue(text, fmt::kSetupSizesSection, fmt::kInstalledSizeKey, std::to_string(product.bytes));
    text = fmt::WriteProfileValue(text, fmt::kSetupSizesSection, fmt::kExpansionSizeKey,
                                  std::to_string(product.directoryArchiveBytes));
    profile.assign(text.begin(), text.end());
}

// The signing tools append a certificate table, 8-byte aligned, and point the
// header's security directory at it. The stub arrives with that entry empty (a
// signature of the bare stub would not cover the payload anyway), and zero bytes
// in front of the payload, where the setup never looks, make the whole file a
// multiple of 8 long, so that the table lands right behind the end marker.
void PrepareStubForSigning(Inputs& inputs, std::uint64_t payloadSize) {
    const fmt::PeImage& image = inputs.stubImage;
    if (fmt::HasCertificateTableAtEnd(image, inputs.stub.size())) inputs.stub.resize(image.certificateOffset);
    norix::StoreLittleEndian32(inputs.stub.data() + image.securityDirectoryOffset, 0);
    norix::StoreLittleEndian32(inputs.stub.data() + image.securityDirectoryOffset + 4, 0);
    inputs.stub.resize(inputs.stub.size() + (8 - (inputs.stub.size() + payloadSize) % 8) % 8, 0);
}

void PrintSummary(const Inputs& inputs, std::uint64_t setupSize, std::chrono::steady_clock::duration taken) {
    const double seconds = std::chrono::duration<double>(taken).count();
    const std::uint64_t productBytes = inputs.product.bytes;
    const std::uint64_t archiveBytes = inputs.members[fmt::ProductArchiveMember].size();
    std::printf("norixpack: %llu files in %llu folders, product %llu bytes, compressed to %llu bytes",
                static_cast<unsigned long long>(inputs.product.files),
                static_cast<unsigned long long>(inputs.product.folders),
                static_cast<unsigned long long>(productBytes), static_cast<unsigned long long>(archiveBytes));
    if (productBytes > 0) std::printf(" (%.1f%%)", 100.0 * static_cast<double>(archiveBytes) / productBytes);
    std::printf("; setup %llu bytes; %.1f s\n", static_cast<unsigned long long>(setupSize), seconds);
}

void RunSetup(const Arguments& args) {
    const auto started = std::chrono::steady_clock::now();
    const SetupArguments parsed = ParseSetupArguments(args);
    RefuseOutputThatIsAnInput(parsed);
    Inputs inputs = LoadAndCheckInputs(parsed);
    RecordInstallSizes(inputs.members[fmt::ProfileMember], inputs.product);

    std::uint64_t lengths[kPayloadMemberCount];
    for (int i = 0; i < kPayloadMemberCount; ++i) lengths[i] = inputs.members[i].size();
    if (const char* problem = fmt::PayloadLengthProblem(lengths))
        throw CliError(std::string(problem) + "; the setup finds its members by signed 32-bit distances from its end");
    PrepareStubForSigning(inputs, fmt::PayloadSize(lengths));

    const auto writePayload = [&](const fmt::PayloadByteSink& sink) {
        fmt::WritePayload(lengths, [&](int i) { sink(inputs.members[i].data(), inputs.members[i].size()); }, sink);
    };
    fmt::PeChecksum checksum(inputs.stubImage.checksumFieldOffset);
    checksum.Add(inputs.stub.data(), inputs.stub.size());
    writePayload([&](const unsigned char* data, std::size_t size) { checksum.Add(data, size); });
    norix::StoreLittleEndian32(inputs.stub.data() + inputs.stubImage.checksumFieldOffset, checksum.Finish());

    OutputFile output(parsed.output);
    output.Write(inputs.stub.data(), inputs.stub.size());
    writePayload([&](const unsigned char* data, std::size_t size) { output.Write(data, size); });
    output.Commit();
    PrintSummary(inputs, inputs.stub.size() + fmt::PayloadSize(lengths), std::chrono::steady_clock::now() - started);
}

}  // namespace
}  // namespace norixpack

NORIXPACK_COMMAND(setup,
                  "[--threads N] --profile default.ini --product DIR|FILE.nzip -o OUT.exe [--arch x86|x64] "
                  "[--stub NORIXInstall.exe] [--library norixcpr.dll] [--languages DIR|FILE.nzip] "
                  "[--name NAME --version 1.2.3.4 --publisher COMPANY --icon FILE.ico [--description TEXT] "
                  "[--copyright TEXT] [--uninstall-entry [--uninstall-quiet-switch SWITCH] "
                  "[--uninstaller [--uninstaller-program NORIXUninstall.exe]]]]",
                  "append the payload (profile, library, language and product archives) to the setup program; "
                  "the stub, library and language files not given are the installed ones of --arch (default x86)",
                  norixpack::RunSetup);
