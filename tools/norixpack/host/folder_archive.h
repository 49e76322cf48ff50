// Builds the compressed archive of a folder the way the setup unpacks it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace norixpack {

class PackProgress;

struct FolderTotals {
    std::uint64_t files = 0;
    std::uint64_t folders = 0;  // below the folder, itself not counted
    std::uint64_t bytes = 0;
};

// Checks every name below the folder against what the setup can install
// (CliError naming the first bad one with the reason) and counts what it holds.
FolderTotals ScanFolder(const std::string& folder);

// One record per file with its creation and last-write times; each sub-folder
// becomes a member NAME.dir holding the archive of that folder, to any depth.
// Records are sorted bytewise by name, so the same folder always gives the
// same bytes. Times outside the setup's range are clamped with a warning on stderr.
// The names are checked first (ScanFolder), before anything is read. Blocks
// are compressed on `threads` threads (1: the one-thread encoder); the
// archive is the same for every count.
std::vector<unsigned char> BuildFolderArchive(const std::string& folder, PackProgress* progress = nullptr,
                                              int threads = 1);

// Appends the record of the host file at `path`, read as `data`, under the
// archive name `name` (GBK), with the file's times as BuildFolderArchive
// stores them.
void AppendHostFileRecord(std::vector<unsigned char>& records, const std::string& name, const std::string& path,
                          const std::vector<unsigned char>& data);

}  // namespace norixpack
