/*
 * Checks that a program fits the setup's stub and adds it to a product archive. The check reads
 * the PE header and reports its finding as a list. The adding works on the decompressed records:
 * it walks their headers for top-level names, refuses a name that would clash with the
 * uninstaller's, appends the new record and compresses the whole again. The two functions do not
 * call each other, so the caller has to run the check itself.
 */
#include "tools/norixpack/commands/carried_uninstaller.h"

#include "formats/archive_record.h"
#include "formats/archive_stream.h"
#include "formats/byte_reader.h"
#include "formats/installed_name.h"
#include "formats/pe_image.h"
#include "formats/setup_profile.h"
#include "tools/norixpack/cli_error.h"
#include "tools/norixpack/host/folder_archive.h"

namespace norixpack {
namespace {

namespace fmt = norix::formats;
using Bytes = std::vector<unsigned char>;

// The names of the archive's top-level entries as they are installed: a
// ".dir" member as the folder it expands into.
std::vector<std::string> TopLevelNames(const Bytes& records) {
    std::vector<std::string> names;
    std::size_t at = 0;
    fmt::ArchiveRecordHeader header;
    // A header that cannot be read ends the walk quietly, with the names found so far.
    while (at < records.size()) {
        fmt::MemoryRecordSource source(records.data() + at, records.size() - at);
        if (fmt::ReadArchiveRecordHeader(source, records.size(), header) != fmt::RecordStatus::Ok) break;
        const bool folder = fmt::IsDirArchiveName(header.name);
        names.push_back(folder ? header.name.substr(0, header.name.size() - 4) : header.name);
        // What the source has left tells where the header ended. With 1000 bytes of records and
        // 840 remaining, the data start at 160, and adding dataLength gives the next header.
        at = records.size() - static_cast<std::size_t>(source.Remaining()) + header.dataLength;
    }
    return names;
}

}  // namespace

// Returns at the first mismatch, so the list holds one problem at most; an empty list means the
// program fits.
Problems CheckUninstallerProgram(const Bytes& program, std::uint16_t stubMachine) {
    fmt::PeImage image;
    if (!fmt::ReadPeImage(program.size(), fmt::ReaderOver(program), image)) return {"not a Windows PE program"};
    if (image.isDll) return {"a DLL, not a program"};
    if (image.machine != stubMachine)
        return {"a " + fmt::MachineName(image.machine) + " program, where the setup is " + fmt::MachineName(stubMachine)};
    return {};
}

Bytes WithCarriedUninstaller(const Bytes& product, const std::string& productPath, const Bytes& program,
                             const std::string& programPath, int threads) {
    Bytes records = fmt::DecompressArchive(product);
    // Both sides go through NameCaseKey, so that names differing in letter case alone still clash.
    const std::string carried = fmt::NameCaseKey(fmt::kUninstallerFileName);
    for (const std::string& name : TopLevelNames(records))
        if (fmt::NameCaseKey(name) == carried)
            throw CliError("--product '" + productPath + "' has its own top-level " + name +
                           "; --uninstaller places the setup's " + fmt::kUninstallerFileName + " there");
    AppendHostFileRecord(records, fmt::kUninstallerFileName, programPath, program);
    return fmt::CompressArchive(records, {}, threads);
}

}  // namespace norixpack
