#include "codec/stream/stream_framing.h"

#include <cstring>

namespace norix::codec {

int ReadStreamHeader(const unsigned char* bytes) {
    if (std::memcmp(bytes, format::kStreamSignature, sizeof format::kStreamSignature) != 0) return 0;
    return BlockSizeOfDigit(bytes[3]);
}

void WriteStreamHeader(BitWriter& bits, int blockSize) {
    for (unsigned char byte : format::kStreamSignature) bits.Write8(byte);
    bits.Write8(format::kBlockSizeDigitBase + static_cast<std::uint32_t>(blockSize));
}

void WriteMark(BitWriter& bits, const unsigned char (&mark)[6]) {
    for (unsigned char byte : mark) bits.Write8(byte);
}

void WriteStreamEnd(BitWriter& bits, std::uint32_t combinedCrc) {
    WriteMark(bits, format::kEndOfStreamMarker);
    bits.Write32(combinedCrc);
}

}  // namespace norix::codec
