// An archive's members as the setup reads them, for the commands that open an
// archive (list, extract) and for the checks of the archives inside a setup.
#pragma once

#include <string>
#include <vector>

#include "formats/archive_record.h"
#include "tools/norixpack/setup_checks/problems.h"

namespace norixpack {

struct ArchiveMember {
    norix::formats::ArchiveRecordHeader header;
    std::vector<unsigned char> data;
};

// Decodes one archive and reads its records into `members`. Returns the
// problem that ended the reading, as "<where>: <cause>" or "<where>, record N:
// <cause>" (a damaged stream, a malformed record, a name the setup refuses);
// an empty string when every record was read.
std::string ReadArchiveMembers(const std::vector<unsigned char>& compressed, const std::string& where,
                               std::vector<ArchiveMember>& members);

// The name a member is installed under, and whether it becomes a folder (a ".dir" member).
std::string InstalledName(const norix::formats::ArchiveRecordHeader& header, bool& isFolder);

// The names of one folder's members against the setup's name rule and against
// each other (names that differ only in letter case); each problem starts with `where`.
void CheckFolderNames(const std::vector<ArchiveMember>& members, const std::string& where, Problems& problems);

}  // namespace norixpack
