#include "formats/payload_trailer.h"

#include <cstring>

#include "bytes/byte_order.h"
#include "formats/pe_image.h"

namespace norix::formats {

const char* PayloadMemberFileName(int index) {
    switch (index) {
        case ProductArchiveMember: return kProductArchiveFileName;
        case LanguageArchiveMember: return kLanguageArchiveFileName;
        case LibraryMember: return kLibraryFileName;
        case ProfileMember: return kProfileFileName;
        default: return nullptr;
    }
}

std::uint64_t PayloadEnd(std::uint64_t fileSize, const PayloadByteReader& read) {
    PeImage image;
    if (!ReadPeImage(fileSize, read, image) || !HasCertificateTableAtEnd(image, fileSize)) return fileSize;
    const std::uint64_t tableStart = image.certificateOffset;
    if (HasPayloadEndMarker(tableStart, read)) return tableStart;
    unsigned char padding[kMaxSignaturePadding] = {};
    const std::uint64_t available = tableStart < kMaxSignaturePadding ? tableStart : kMaxSignaturePadding;
    if (!read(tableStart - available, padding, available)) return tableStart;
    std::uint64_t end = tableStart;
    for (std::uint64_t i = available; i > 0 && padding[i - 1] == 0; --i) {
        --end;
        if (HasPayloadEndMarker(end, read)) return end;
    }
    return tableStart;
}

bool HasPayloadEndMarker(std::uint64_t payloadEnd, const PayloadByteReader& read) {
    if (payloadEnd < kPayloadEndMarkerSize) return false;
    unsigned char marker[kPayloadEndMarkerSize] = {};
    if (!read(payloadEnd - kPayloadEndMarkerSize, marker, sizeof marker)) return false;
    return std::memcmp(marker, kPayloadEndMarker, kPayloadEndMarkerSize) == 0;
}

std::uint64_t PayloadDistanceFromEnd(int index, const std::uint32_t* lengthsNearerEnd) {
    std::uint64_t distance = kPayloadEndMarkerSize;
    for (int j = 0; j < index; ++j) distance += kPayloadLengthFieldSize + std::uint64_t{lengthsNearerEnd[j]};
    return distance;
}

PayloadStatus LocatePayloadMember(std::uint64_t payloadEnd, int index, const std::uint32_t* lengthsNearerEnd,
                                  const PayloadByteReader& read, PayloadMemberLocation& location) {
    if (index < 0 || index >= kPayloadMemberCount) return PayloadStatus::BadIndex;
    // 64-bit sums: four 32-bit lengths cannot overflow them, so every comparison below is exact.
    const std::uint64_t fieldEnd = PayloadDistanceFromEnd(index, lengthsNearerEnd);
    const std::uint64_t fieldStart = fieldEnd + kPayloadLengthFieldSize;
    if (fieldStart > payloadEnd) return PayloadStatus::LengthUnreadable;
    unsigned char field[kPayloadLengthFieldSize] = {};
    if (!read(payloadEnd - fieldStart, field, sizeof field)) return PayloadStatus::LengthUnreadable;
    const std::uint32_t length = LoadLittleEndian32(field);
    if (length == 0) return PayloadStatus::ZeroLength;
    const std::uint64_t memberStart = fieldStart + length;
    if (memberStart > payloadEnd) return PayloadStatus::MemberBeforeStart;
    if (memberStart > kMaxPayloadSize) return PayloadStatus::PayloadTooLarge;
    location.offset = payloadEnd - memberStart;
    location.length = length;
    return PayloadStatus::Ok;
}

PayloadStatus LocatePayload(std::uint64_t fileSize, const PayloadByteReader& read,
                            PayloadMemberLocation (&members)[kPayloadMemberCount]) {
    const std::uint64_t end = PayloadEnd(fileSize, read);
    if (!HasPayloadEndMarker(end, read)) return PayloadStatus::NoEndMarker;
    std::uint32_t lengths[kPayloadMemberCount] = {};
    for (int i = 0; i < kPayloadMemberCount; ++i) {
        const PayloadStatus status = LocatePayloadMember(end, i, lengths, read, members[i]);
        if (status != PayloadStatus::Ok) return status;
        lengths[i] = members[i].length;
    }
    return PayloadStatus::Ok;
}

}  // namespace norix::formats
