#include "support_archive_reader.h"

#include <limits>
#include <stdexcept>

#include "cli.h"
#include "formats/archive_stream.h"

namespace norixpack {

std::vector<ArchiveMember> ReadArchiveMembers(const std::vector<unsigned char>& compressed, const std::string& source) {
    std::vector<unsigned char> records;
    try {
        records = norix::formats::DecompressArchive(compressed);
    } catch (const std::runtime_error& e) {
        throw CliError("'" + source + "': " + e.what());
    }
    norix::formats::MemoryRecordSource reader(records.data(), records.size());
    std::vector<ArchiveMember> members;
    for (;;) {
        ArchiveMember member;
        const norix::formats::RecordStatus status =
            norix::formats::ReadArchiveRecordHeader(reader, std::numeric_limits<std::size_t>::max(), member.header);
        if (status == norix::formats::RecordStatus::End) return members;
        if (status != norix::formats::RecordStatus::Ok)
            throw CliError("'" + source + "', record " + std::to_string(members.size() + 1) + ": " +
                           norix::formats::RecordStatusText(status));
        member.data.resize(member.header.dataLength);
        if (!reader.Read(member.data.data(), member.data.size()))
            throw CliError("'" + source + "': cannot read record data");
        members.push_back(std::move(member));
    }
}

}  // namespace norixpack
