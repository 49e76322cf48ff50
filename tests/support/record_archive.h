// Archives of records as norixpack writes them, built in memory for the tests
// of everything that reads one: the setup's extractor and worker, norixpack's
// commands, the fuzz targets' seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/sample_data.h"

namespace norix::testing {

struct ArchiveMember {
    std::string name;
    std::string data;  // a ".dir" member's data is itself an archive
};

// The times every record carries, as FILETIME; within the DOS date range,
// which the setup's file test insists on.
inline constexpr std::uint64_t kRecordCreationTime = 130000000000000000ull;  // 2012-12-15
inline constexpr std::uint64_t kRecordWriteTime = 131000000000000000ull;     // 2016-02-17

// Appends one record to plain (not yet compressed) record bytes.
void AppendRecord(Bytes& records, const std::string& name, const std::string& data);
// The compressed archive of the members, in order.
Bytes ArchiveOf(const std::vector<ArchiveMember>& members);
// The same as characters, for a member's data or a file's contents.
std::string ArchiveText(const std::vector<ArchiveMember>& members);

}  // namespace norix::testing
