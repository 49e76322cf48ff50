// Arbitrary bytes as a setup file: the payload's end (a signature behind it
// or not) and the four members. Whatever the bytes, every member found lies
// inside the file, in the payload's order, and nothing is read out of bounds.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/payload_trailer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace norix::formats;
    const PayloadByteReader read = [data, size](std::uint64_t offset, unsigned char* buffer, std::size_t count) {
        if (offset > size || count > size - offset) std::abort();  // the locator checks bounds before reading
        if (count > 0) std::memcpy(buffer, data + offset, count);
        return true;
    };
    const std::uint64_t end = PayloadEnd(size, read);
    if (end > size) std::abort();
    PayloadMemberLocation members[kPayloadMemberCount];
    if (LocatePayload(size, read, members) != PayloadStatus::Ok) return 0;
    std::uint64_t next = end - kPayloadEndMarkerSize;
    for (const PayloadMemberLocation& member : members) {
        if (member.length == 0 || member.offset + member.length + kPayloadLengthFieldSize != next) std::abort();
        next = member.offset;
    }
    if (end - next > kMaxPayloadSize) std::abort();
    return 0;
}
