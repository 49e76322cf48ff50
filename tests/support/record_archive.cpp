#include "tests/support/record_archive.h"

#include "formats/archive_record.h"
#include "formats/archive_stream.h"

namespace norix::testing {

void AppendRecord(Bytes& records, const std::string& name, const std::string& data) {
    norix::formats::WriteArchiveRecord(
        [&records](const unsigned char* bytes, std::size_t size) { records.insert(records.end(), bytes, bytes + size); },
        {name, kRecordCreationTime, kRecordWriteTime, static_cast<std::uint32_t>(data.size())},
        reinterpret_cast<const unsigned char*>(data.data()));
}

Bytes ArchiveOf(const std::vector<ArchiveMember>& members) {
    Bytes records;
    for (const ArchiveMember& member : members) AppendRecord(records, member.name, member.data);
    return norix::formats::CompressArchive(records);
}

std::string ArchiveText(const std::vector<ArchiveMember>& members) {
    const Bytes archive = ArchiveOf(members);
    return std::string(archive.begin(), archive.end());
}

}  // namespace norix::testing
