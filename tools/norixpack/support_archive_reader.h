// Reads a compressed archive back into its records, for list and extract.
#pragma once

#include <string>
#include <vector>

#include "formats/archive_record.h"

namespace norixpack {

struct ArchiveMember {
    norix::formats::ArchiveRecordHeader header;
    std::vector<unsigned char> data;
};

// Throws CliError naming `source` when the stream is damaged or a record is
// malformed or carries a name the setup would refuse.
std::vector<ArchiveMember> ReadArchiveMembers(const std::vector<unsigned char>& compressed, const std::string& source);

}  // namespace norixpack
