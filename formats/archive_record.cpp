/*
 * Parses record headers from a byte source, comparing each length with what remains before relying
 * on it. After Ok the source stands at the record's data, and the caller must consume exactly
 * dataLength bytes before asking for the next header, or data would be parsed as a header.
 */
#include "formats/archive_record.h"

#include <cstring>

#include "bytes/byte_order.h"
#include "formats/archive_name.h"

namespace norix::formats {
bool MemoryRecordSource::Read(unsigned char* buffer, std::size_t size) {
    // position_ never passes size_, so the subtraction cannot wrap, whereas position_ + size
    // could. A refused read moves nothing.
    if (size > size_ - position_) return false;
    if (size > 0) std::memcpy(buffer, data_ + position_, size);
    position_ += size;
    return true;
}

const char* RecordStatusText(RecordStatus status) {
    switch (status) {
        case RecordStatus::Ok: return "ok";
        case RecordStatus::End: return "end of archive";
        case RecordStatus::Truncated: return "a record runs past the end of the archive";
        case RecordStatus::NameTooLong: return "a record name is too long";
        case RecordStatus::UnsafeName: return "a record name is empty, absolute or climbs out with \"..\"";
        case RecordStatus::ReadFailed: return "the archive cannot be read";
    }
    // Reached only by a value outside the enumerators.
    return "unknown record status";
}

// On a status other than Ok, header may be partly overwritten and the source already advanced.
RecordStatus ReadArchiveRecordHeader(RecordByteSource& source, std::size_t maxNameLength, ArchiveRecordHeader& header) {
    if (source.Remaining() < kRecordLengthFieldSize) return RecordStatus::End;
    unsigned char field[8];
    if (!source.Read(field, kRecordLengthFieldSize)) return RecordStatus::ReadFailed;
    const std::uint32_t nameLength = LoadLittleEndian32(field);
    if (source.Remaining() < nameLength) return RecordStatus::Truncated;
    // Both length checks come before the name is allocated, so a damaged length cannot ask for up
    // to 4 GB.
    if (nameLength > maxNameLength) return RecordStatus::NameTooLong;
    header.name.assign(nameLength, '\0');
    // A zero length skips the read, and the empty name is then refused as UnsafeName.
    if (nameLength > 0 && !source.Read(reinterpret_cast<unsigned char*>(&header.name[0]), nameLength))
        return RecordStatus::ReadFailed;
    if (!IsSafeArchiveName(header.name)) return RecordStatus::UnsafeName;
    // 20 bytes must be left: two times of 8 and the data length of 4.
    if (source.Remaining() < kRecordTimesSize + kRecordLengthFieldSize) return RecordStatus::Truncated;
    if (!source.Read(field, 8)) return RecordStatus::ReadFailed;
    header.creationTime = LoadLittleEndian64(field);
    if (!source.Read(field, 8)) return RecordStatus::ReadFailed;
    header.lastWriteTime = LoadLittleEndian64(field);
    if (!source.Read(field, 4)) return RecordStatus::ReadFailed;
    header.dataLength = LoadLittleEndian32(field);
    if (source.Remaining() < header.dataLength) return RecordStatus::Truncated;
    return RecordStatus::Ok;
}

bool IsDirArchiveName(const std::string& name) {
    if (name.size() < 4) return false;
    const std::string tail = name.substr(name.size() - 4);
    for (int i = 0; i < 4; ++i) {
        char c = tail[i];
        // Only ASCII letters are folded, independent of the locale, so ".DIR" and ".Dir" both
        // match.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kDirArchiveExtension[i]) return false;
    }
    return true;
}

}  // namespace norix::formats
