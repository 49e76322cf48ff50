// The frame around a stream's blocks, for every reader and writer of streams:
// the stream header in front of the blocks (the stream signature and the
// block size digit), the 48-bit marks that begin a block or end the stream,
// and behind the last block the end-of-stream marker with the combined CRC.
#pragma once

#include <cstdint>

#include "codec/stream/bit_writer.h"
#include "codec/stream/format_constants.h"

namespace norix::codec {

constexpr int kStreamHeaderBytes = 4;
constexpr int kMarkBits = 48;
// The end-of-stream marker and the combined CRC.
constexpr int kStreamEndBits = kMarkBits + 32;

// A 48-bit mark of the format as one number, its first byte highest.
constexpr std::uint64_t MarkPattern(const unsigned char (&bytes)[6]) {
    std::uint64_t value = 0;
    for (unsigned char b : bytes) value = (value << 8) | b;
    return value;
}

constexpr std::uint64_t kBlockSignaturePattern = MarkPattern(format::kBlockSignature);
constexpr std::uint64_t kEndOfStreamPattern = MarkPattern(format::kEndOfStreamMarker);

// Positions a block of a stream of this block size (1 to 9) holds at most.
constexpr std::uint32_t MaxBlockLength(int blockSize) {
    return format::kBlockSizeUnit * static_cast<std::uint32_t>(blockSize);
}

// The block size that the header's last byte gives: 1 to 9, or 0 when the
// byte is no block size digit.
constexpr int BlockSizeOfDigit(std::uint32_t byte) {
    const int digit = static_cast<int>(byte) - format::kBlockSizeDigitBase;
    return digit >= format::kMinBlockSize && digit <= format::kMaxBlockSize ? digit : 0;
}

// Byte `index` (0 to kStreamHeaderBytes - 1) of a stream header checked on
// its own, as a reader taking one byte at a time meets it: 0 when the header
// goes wrong at this byte; else nonzero, and for the last byte the block
// size (1 to 9).
int CheckStreamHeaderByte(int index, std::uint32_t byte);

// The block size of the stream header at `bytes` (kStreamHeaderBytes), or 0
// when they are no stream header.
int ReadStreamHeader(const unsigned char* bytes);

// The two 48-bit marks: a block's signature, or the end-of-stream marker.
enum class MarkKind : std::uint8_t { Block, StreamEnd };

// The mark whose first byte this is, if any: their first bytes differ.
bool MarkOfFirstByte(std::uint32_t byte, MarkKind* kind);
const unsigned char (&MarkBytes(MarkKind kind))[6];
// The mark that 48 bits (first bit highest) make, if any.
bool MarkOfBits(std::uint64_t bits, MarkKind* kind);

void WriteStreamHeader(BitWriter& bits, int blockSize);
void WriteMark(BitWriter& bits, const unsigned char (&mark)[6]);
// The end-of-stream marker and the combined CRC; the caller flushes.
void WriteStreamEnd(BitWriter& bits, std::uint32_t combinedCrc);

}  // namespace norix::codec
