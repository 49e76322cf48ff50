/*
 * Unpacks an archive in memory, splits it into members and checks the names they would be
 * installed under. A failure while decoding or reading records comes back as text that starts with
 * the caller's label, and the empty string means success. Only one folder level is handled at a
 * time: a folder member's data is itself an archive, which the caller reads in turn.
 */
#include "tools/norixpack/setup_checks/archive_members.h"

#include <exception>
#include <limits>
#include <map>

#include "formats/archive_name.h"
#include "formats/archive_stream.h"
#include "formats/installed_name.h"

namespace norixpack {

namespace fmt = norix::formats;

std::string ReadArchiveMembers(const std::vector<unsigned char>& compressed, const std::string& where,
                               std::vector<ArchiveMember>& members) {
    std::vector<unsigned char> records;
    try {
        records = fmt::DecompressArchive(compressed);
    } catch (const std::exception& e) {
        return where + ": " + e.what();
    }
    fmt::MemoryRecordSource source(records.data(), records.size());
    for (;;) {
        ArchiveMember member;
        const fmt::RecordStatus status =
            fmt::ReadArchiveRecordHeader(source, std::numeric_limits<std::size_t>::max(), member.header);
        if (status == fmt::RecordStatus::End) return {};
        // Records count from 1: after two good ones, a bad header is record 3. Nothing clears the
        // list here, so the number holds only if it came in empty; members read before the failure
        // stay in it.
        if (status != fmt::RecordStatus::Ok)
            return where + ", record " + std::to_string(members.size() + 1) + ": " + fmt::RecordStatusText(status);
        member.data.resize(member.header.dataLength);
        if (!source.Read(member.data.data(), member.data.size())) return where + ": cannot read record data";
        members.push_back(std::move(member));
    }
}

std::string InstalledName(const fmt::ArchiveRecordHeader& header, bool& isFolder) {
    isFolder = fmt::IsDirArchiveName(header.name);
    // sizeof counts the closing null, hence the 1 taken off: "docs.dir" loses four characters and
    // becomes "docs".
    return isFolder ? header.name.substr(0, header.name.size() - (sizeof fmt::kDirArchiveExtension - 1)) : header.name;
}

void CheckFolderNames(const std::vector<ArchiveMember>& members, const std::string& where, Problems& problems) {
    std::map<std::string, std::string> seen;
    for (const ArchiveMember& member : members) {
        bool isFolder = false;
        const std::string name = InstalledName(member.header, isFolder);
        const std::string problem = fmt::InstalledNameProblem(name, isFolder);
        if (!problem.empty()) problems.push_back(where + "'" + member.header.name + "': " + problem);
        // Keyed by the installed name, so folder member "docs.dir" also clashes with a file
        // "DOCS". emplace keeps the first entry, so a third clash is again reported against the
        // first.
        const auto [earlier, added] = seen.emplace(fmt::NameCaseKey(name), member.header.name);
        if (!added)
            problems.push_back(where + "'" + member.header.name + "' and '" + earlier->second +
                               "' differ only in letter case; one would overwrite the other");
    }
}

}  // namespace norixpack
