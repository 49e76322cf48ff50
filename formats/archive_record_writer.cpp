// Writing archive records: the packer's side of the record format, in a unit
// of its own so that the setup, which only reads records, links none of it.
#include <limits>
#include <stdexcept>

#include "bytes/byte_order.h"
#include "formats/archive_record.h"

namespace norix::formats {
void WriteArchiveRecord(const RecordByteSink& sink, const ArchiveRecordHeader& header, const unsigned char* data) {
    if (header.name.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("record name longer than 4 GiB");
    unsigned char field[8];
    StoreLittleEndian32(field, static_cast<std::uint32_t>(header.name.size()));
    sink(field, 4);
    sink(reinterpret_cast<const unsigned char*>(header.name.data()), header.name.size());
    StoreLittleEndian64(field, header.creationTime);
    sink(field, 8);
    StoreLittleEndian64(field, header.lastWriteTime);
    sink(field, 8);
    StoreLittleEndian32(field, header.dataLength);
    sink(field, 4);
    if (header.dataLength > 0) sink(data, header.dataLength);
}

}  // namespace norix::formats
