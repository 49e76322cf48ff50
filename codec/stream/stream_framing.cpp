/*
 * Recognises and writes the fixed parts around the blocks. ReadStreamHeader runs the same check
 * for each byte that a byte-at-a-time reader uses, so both accept the same headers. A mark can be
 * found from its first byte, with the rest then compared against MarkBytes, or from all 48 bits at
 * once.
 */
#include "codec/stream/stream_framing.h"

namespace norix::codec {

int CheckStreamHeaderByte(int index, std::uint32_t byte) {
    constexpr int kSignatureBytes = sizeof format::kStreamSignature;
    // Keeps the digit at the index right behind the signature, which is where the last return
    // takes it from.
    static_assert(kSignatureBytes + 1 == kStreamHeaderBytes);
    if (index < kSignatureBytes) return byte == format::kStreamSignature[index] ? 1 : 0;
    return BlockSizeOfDigit(byte);
}

int ReadStreamHeader(const unsigned char* bytes) {
    int checked = 0;
    for (int index = 0; index < kStreamHeaderBytes; ++index) {
        checked = CheckStreamHeaderByte(index, bytes[index]);
        if (checked == 0) return 0;
    }
    // Holds the result for the last byte, which is the block size.
    return checked;
}

bool MarkOfFirstByte(std::uint32_t byte, MarkKind* kind) {
    static_assert(format::kBlockSignature[0] != format::kEndOfStreamMarker[0]);
    if (byte == format::kBlockSignature[0]) {
        *kind = MarkKind::Block;
        return true;
    }
    // One byte only suggests the mark, and on false *kind is left untouched.
    if (byte == format::kEndOfStreamMarker[0]) {
        *kind = MarkKind::StreamEnd;
        return true;
    }
    return false;
}

const unsigned char (&MarkBytes(MarkKind kind))[6] {
    return kind == MarkKind::Block ? format::kBlockSignature : format::kEndOfStreamMarker;
}

bool MarkOfBits(std::uint64_t bits, MarkKind* kind) {
    // The whole 64-bit value is compared, so the bits above the lower 48 must be zero.
    if (bits == kBlockSignaturePattern) {
        *kind = MarkKind::Block;
        return true;
    }
    if (bits == kEndOfStreamPattern) {
        *kind = MarkKind::StreamEnd;
        return true;
    }
    return false;
}

void WriteStreamHeader(BitWriter& bits, int blockSize) {
    for (unsigned char byte : format::kStreamSignature) bits.Write8(byte);
    // blockSize must be 1 to 9, the range BlockSizeOfDigit accepts when reading.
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
