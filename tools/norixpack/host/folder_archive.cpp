/*
 * Turns a host folder into one compressed archive held in memory. BuildFolderArchive first walks
 * the whole tree through ScanFolder, so bad names stop the run before any file is read, then hands
 * over to CompressFolder. CompressFolder and BuildRecords call each other: BuildRecords gathers
 * the records of one folder, and for a sub-folder it asks CompressFolder for a finished archive,
 * which it stores as the data of a single record. Every record, including a lone file's from
 * AppendHostFileRecord, goes through AppendRecord, where the length is set and the times are
 * clamped.
 */
#include "tools/norixpack/host/folder_archive.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>

#include "formats/archive_name.h"
#include "formats/archive_record.h"
#include "formats/archive_stream.h"
#include "formats/installed_name.h"
#include "tools/norixpack/cli_error.h"
#include "tools/norixpack/host/filetime.h"
#include "tools/norixpack/host/host_files.h"
#include "tools/norixpack/host/progress.h"

namespace norixpack {
namespace {

using norix::formats::ArchiveRecordHeader;

void ClampWithWarning(std::uint64_t& fileTime, const std::string& path, const char* which) {
    const std::uint64_t original = fileTime;
    if (!ClampToDosRange(fileTime)) return;
    // Two buffers, because both texts are needed at once in the same fprintf call.
    char before[48], after[48];
    std::fprintf(stderr, "norixpack: warning: %s time of '%s' (%s UTC) is outside 1980 to 2107; stored as %s UTC\n",
                 which, path.c_str(), FormatFileTime(original, before), FormatFileTime(fileTime, after));
}

// The header is taken by value, so filling in the length and clamping the times leaves the
// caller's copy as it was.
void AppendRecord(std::vector<unsigned char>& records, ArchiveRecordHeader header,
                  const std::vector<unsigned char>& data, const std::string& path) {
    // Must come before the cast below, which would silently keep only the low 32 bits of a larger
    // size.
    if (data.size() > std::numeric_limits<std::uint32_t>::max())
        throw CliError("'" + path + "' is larger than the 4 GiB a record can hold");
    header.dataLength = static_cast<std::uint32_t>(data.size());
    ClampWithWarning(header.creationTime, path, "creation");
    ClampWithWarning(header.lastWriteTime, path, "last-write");
    norix::formats::WriteArchiveRecord(
        [&records](const unsigned char* bytes, std::size_t size) { records.insert(records.end(), bytes, bytes + size); },
        header, data.data());
}

// Checked for a whole folder before any of it is read, so the first bad name
// ends the run at once, named with the reason.
void RefuseNamesTheSetupCannotInstall(const std::string& folder, const std::vector<HostEntry>& entries) {
    // Maps a case-folded name to its entry; the pointers stay valid because the vector does not
    // change during the call.
    std::map<std::string, const HostEntry*> installed;
    for (const HostEntry& entry : entries) {
        const std::string path = JoinHostPath(folder, entry.hostName);
        const std::string problem = norix::formats::InstalledNameProblem(entry.ansiName, entry.isFolder);
        if (!problem.empty()) throw CliError("'" + path + "': " + problem);
        // A folder lands under its own name once its member is expanded.
        const auto [earlier, added] = installed.emplace(norix::formats::NameCaseKey(entry.ansiName), &entry);
        // emplace adds nothing when the key is taken and returns the earlier entry instead, so the
        // message can name both.
        if (!added)
            throw CliError("'" + path + "' and '" + earlier->second->hostName +
                           "' differ only in letter case; Windows would install one over the other");
    }
}

void ScanInto(const std::string& folder, FolderTotals& totals) {
    const std::vector<HostEntry> entries = ListHostFolder(folder);
    RefuseNamesTheSetupCannotInstall(folder, entries);
    for (const HostEntry& entry : entries) {
        const std::string path = JoinHostPath(folder, entry.hostName);
        if (entry.isFolder) {
            ++totals.folders;
            // The names of a folder are checked before the walk goes down into it; the same totals
            // are passed along, so counts add up over all levels.
            ScanInto(path, totals);
        } else {
            ++totals.files;
            totals.bytes += HostFileSize(path);
        }
    }
}

std::vector<unsigned char> CompressFolder(const std::string& folder, PackProgress* progress, int threads);

// The folder's records; `bytes` counts its own files, not those of sub-folders.
std::vector<unsigned char> BuildRecords(const std::string& folder, PackProgress* progress, int threads,
                                        std::uint64_t& bytes) {
    std::vector<unsigned char> records;
    std::vector<HostEntry> entries = ListHostFolder(folder);
    // Folders take their ".dir" name before sorting, so the order is that of the names stored.
    for (HostEntry& entry : entries)
        if (entry.isFolder) entry.ansiName += norix::formats::kDirArchiveExtension;
    // ListHostFolder sorted the bare names, and the extension can change that order: folder "a"
    // sorts before file "a-b", but "a.dir" sorts after it, since '-' is a lower byte than '.'.
    std::sort(entries.begin(), entries.end(),
              [](const HostEntry& a, const HostEntry& b) { return a.ansiName < b.ansiName; });
    for (const HostEntry& entry : entries) {
        const std::string path = JoinHostPath(folder, entry.hostName);
        ArchiveRecordHeader header{entry.ansiName, entry.creationTime, entry.lastWriteTime, 0};
        if (entry.isFolder) {
            // The sub-folder is compressed completely here, so nested archives are finished from
            // the innermost outwards.
            AppendRecord(records, header, CompressFolder(path, progress, threads), path);
            continue;
        }
        const std::vector<unsigned char> data = ReadHostFile(path);
        AppendRecord(records, header, data, path);
        bytes += data.size();
        if (progress != nullptr) progress->FileRead();
    }
    return records;
}

std::vector<unsigned char> CompressFolder(const std::string& folder, PackProgress* progress, int threads) {
    try {
        std::uint64_t bytes = 0;
        const std::vector<unsigned char> records = BuildRecords(folder, progress, threads, bytes);
        // Compressing takes the time: the bar moves with the records taken in.
        const auto report = [&](std::uint64_t consumed) {
            // Scales record bytes, headers and nested archives included, to file bytes: with 1000
            // file bytes in 1200 bytes of records, 600 consumed shows 500. An empty folder has no
            // records, and the check avoids dividing by zero.
            if (progress != nullptr && !records.empty()) progress->Show(bytes * consumed / records.size());
        };
        std::vector<unsigned char> compressed = norix::formats::CompressArchive(records, report, threads);
        // Reports only this folder's own files, as sub-folders have reported theirs from their own
        // call.
        if (progress != nullptr) progress->Compressed(bytes);
        return compressed;
    } catch (const CliError&) {
        // Passed on unchanged, so an error from deep in the tree does not gain a "cannot compress"
        // prefix at each level.
        throw;
    } catch (const std::runtime_error& e) {
        throw CliError("cannot compress '" + folder + "': " + e.what());
    }
}

}  // namespace

void AppendHostFileRecord(std::vector<unsigned char>& records, const std::string& name, const std::string& path,
                          const std::vector<unsigned char>& data) {
    // The times are filled in on the next line, the length in AppendRecord.
    ArchiveRecordHeader header{name, 0, 0, 0};
    HostTimes(path, header.creationTime, header.lastWriteTime);
    AppendRecord(records, header, data, path);
}

FolderTotals ScanFolder(const std::string& folder) {
    if (!IsHostFolder(folder)) throw CliError("'" + folder + "' is not a folder");
    FolderTotals totals;
    ScanInto(folder, totals);
    return totals;
}

std::vector<unsigned char> BuildFolderArchive(const std::string& folder, PackProgress* progress, int threads) {
    // The totals are dropped; the call is made for its name checks, which throw.
    ScanFolder(folder);
    return CompressFolder(folder, progress, threads);
}

}  // namespace norixpack
