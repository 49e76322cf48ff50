// Writing a payload: the packer's side of the trailer, in a unit of its own so
// that the setup, which only reads payloads, links none of it.
#include <stdexcept>

#include "bytes/byte_order.h"
#include "formats/payload_trailer.h"

namespace norix::formats {

std::uint64_t PayloadSize(const std::uint64_t (&lengths)[kPayloadMemberCount]) {
    std::uint64_t size = kPayloadEndMarkerSize;
    for (std::uint64_t length : lengths) size += kPayloadLengthFieldSize + length;
    return size;
}

const char* PayloadLengthProblem(const std::uint64_t (&lengths)[kPayloadMemberCount]) {
    for (std::uint64_t length : lengths) {
        if (length == 0) return "a payload member is empty";
        if (length > kMaxPayloadSize) return "the payload is larger than 2 GiB";
    }
    // The marker is behind member 3, so the whole payload must fit the setup's signed distances.
    if (PayloadSize(lengths) > kMaxPayloadSize) return "the payload is larger than 2 GiB";
    return nullptr;
}

void EncodePayloadLength(std::uint32_t length, unsigned char (&field)[kPayloadLengthFieldSize]) {
    StoreLittleEndian32(field, length);
}

void WritePayload(const std::uint64_t (&lengths)[kPayloadMemberCount], const std::function<void(int index)>& copyMember,
                  const PayloadByteSink& sink) {
    if (const char* problem = PayloadLengthProblem(lengths)) throw std::invalid_argument(problem);
    for (int index = kPayloadMemberCount - 1; index >= 0; --index) {
        copyMember(index);
        unsigned char field[kPayloadLengthFieldSize];
        EncodePayloadLength(static_cast<std::uint32_t>(lengths[index]), field);
        sink(field, sizeof field);
    }
    sink(reinterpret_cast<const unsigned char*>(kPayloadEndMarker), kPayloadEndMarkerSize);
}

}  // namespace norix::formats
