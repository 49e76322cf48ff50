#include "codec/stream/encoder_block.h"

#include "codec/stream/crc.h"

namespace norix::codec {
namespace {

void WriteBytes(BitWriter& bits, const unsigned char* bytes, int count) {
    for (int i = 0; i < count; ++i) bits.Write8(bytes[i]);
}

void SortCurrentBlock(EncoderState& s) {
    const BlockSortArrays arrays{s.block,    s.secondary,       s.position,
                                 s.buckets,  s.quicksortStack,  blocksort::kQuicksortStackCapacity};
    const BlockSortResult result = SortBlock(arrays, s.blockLength, s.workFactor, s.used);
    s.origin = result.origin;
    s.randomised = result.randomised;
}

// The block's fields from its signature to its last symbol, after the sort.
void WriteBlock(EncoderState& s) {
    WriteBytes(s.bits, format::kBlockSignature, 6);
    s.bits.Write32(s.blockCrc);
    s.bits.Write(1, s.randomised ? 1u : 0u);
    s.bits.Write(format::kOriginPointerBits, s.origin);
    WriteBlockBody(s);
}

}  // namespace

bool CompressBlock(EncoderState& s, bool last) {
    const bool hasData = s.blockLength > 0;
    if (hasData) {
        s.blockCrc = ~s.blockCrc;
        s.combinedCrc = CombineCrc(s.combinedCrc, s.blockCrc);
        SortCurrentBlock(s);
    }

    // The sort no longer needs its cache: the secondary array now takes the
    // compressed bytes.
    s.bits.BeginBlock(CompressedBytes(s), s.compressedCapacity);
    if (s.blockNumber == 1) {
        s.bits.Reset();
        WriteBytes(s.bits, format::kStreamSignature, 3);
        s.bits.Write8(format::kBlockSizeDigitBase + static_cast<unsigned>(s.blockSize));
    }

    if (hasData) WriteBlock(s);

    if (last) {
        WriteBytes(s.bits, format::kEndOfStreamMarker, 6);
        s.bits.Write32(s.combinedCrc);
        s.bits.Flush();
    }
    s.compressedLength = s.bits.Length();
    s.copyPosition = 0;
    return !s.bits.Overflowed();
}

std::uint64_t CompressDetachedBlock(EncoderState& s, const unsigned char* bytes, std::uint32_t length,
                                    const bool* used, std::uint32_t blockCrc) {
    for (std::uint32_t i = 0; i < length; ++i) s.block[i] = bytes[i];
    for (int v = 0; v < 256; ++v) s.used[v] = used[v];
    s.blockLength = length;
    s.blockCrc = blockCrc;
    SortCurrentBlock(s);

    s.bits.Reset();
    s.bits.BeginBlock(CompressedBytes(s), s.compressedCapacity);
    WriteBlock(s);
    const std::uint64_t bits = s.bits.BitCount();
    s.bits.Flush();
    s.compressedLength = s.bits.Length();
    s.copyPosition = 0;
    return s.bits.Overflowed() ? 0 : bits;
}

}  // namespace norix::codec
