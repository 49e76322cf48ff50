// The block writer: sorts a full block, runs the entropy stage over it and
// writes the block's fields in stream order (signature, CRC, origin, byte
// maps, tables, selectors and coded symbols).
#include "codec/stream/crc.h"
#include "codec/stream/encoder.h"
#include "codec/stream/stream_framing.h"

namespace norix::codec {
namespace {

void WriteByteMaps(BitWriter& bits, const bool* used) {
    bool rangeUsed[16];
    for (int r = 0; r < 16; ++r) {
        rangeUsed[r] = false;
        for (int j = 0; j < 16; ++j) rangeUsed[r] = rangeUsed[r] || used[r * 16 + j];
    }
    for (int r = 0; r < 16; ++r) bits.Write(1, rangeUsed[r] ? 1u : 0u);
    for (int r = 0; r < 16; ++r) {
        if (!rangeUsed[r]) continue;
        for (int j = 0; j < 16; ++j) bits.Write(1, used[r * 16 + j] ? 1u : 0u);
    }
}

void WriteSelectors(BitWriter& bits, const HuffmanTables& tables) {
    bits.Write(format::kTableCountBits, static_cast<std::uint32_t>(tables.tableCount));
    bits.Write(format::kSelectorCountBits, tables.selectorCount);
    for (std::uint32_t g = 0; g < tables.selectorCount; ++g) {
        const int j = tables.selectorMtf[g];
        // j 1-bits then a 0-bit, as one field.
        bits.Write(j + 1, ((1u << j) - 1) << 1);
    }
}

// Each length is coded as a change from the previous symbol's length.
void WriteCodeLengths(BitWriter& bits, const HuffmanTables& tables, int alphabetSize) {
    constexpr std::uint32_t kRaise = 2;  // bits 1, 0
    constexpr std::uint32_t kLower = 3;  // bits 1, 1
    for (int t = 0; t < tables.tableCount; ++t) {
        const unsigned char* length = tables.length[t];
        int current = length[0];
        bits.Write(format::kStartLengthBits, static_cast<std::uint32_t>(current));
        for (int v = 0; v < alphabetSize; ++v) {
            while (current < length[v]) {
                bits.Write(2, kRaise);
                ++current;
            }
            while (current > length[v]) {
                bits.Write(2, kLower);
                --current;
            }
            bits.Write(1, 0);
        }
    }
}

void WriteSymbols(BitWriter& bits, const HuffmanTables& tables, const unsigned char* symbols,
                  std::uint32_t symbolCount) {
    std::uint32_t group = 0;
    for (std::uint32_t gs = 0; gs < symbolCount; gs += format::kGroupSize, ++group) {
        std::uint32_t ge = gs + format::kGroupSize;
        if (ge > symbolCount) ge = symbolCount;
        const int t = tables.selector[group];
        const unsigned char* length = tables.length[t];
        const std::uint32_t* code = tables.code[t];
        for (std::uint32_t i = gs; i < ge; ++i) {
            const std::uint16_t s = LoadSymbol(symbols, i);
            bits.Write(length[s], code[s]);
        }
    }
}

// The byte maps, tables, selectors and symbols, after the sort.
void WriteBlockBody(EncoderState& s) {
    // The sorted positions are read once; their storage then holds the symbols.
    auto* symbols = reinterpret_cast<unsigned char*>(s.position);
    const MoveToFrontOutput mtf = MoveToFrontEncode(s.block, s.position, s.blockLength, s.used,
                                                    symbols, s.symbolFrequency);
    s.symbolCount = mtf.symbolCount;
    ChooseTables(symbols, mtf.symbolCount, mtf.alphabetSize, s.symbolFrequency, s.tables);

    WriteByteMaps(s.bits, s.used);
    WriteSelectors(s.bits, s.tables);
    WriteCodeLengths(s.bits, s.tables, mtf.alphabetSize);
    WriteSymbols(s.bits, s.tables, symbols, mtf.symbolCount);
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
    WriteMark(s.bits, format::kBlockSignature);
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
    s.bits.Direct(CompressedBytes(s), s.compressedCapacity);
    if (s.blockNumber == 1) {
        s.bits.Reset();
        WriteStreamHeader(s.bits, s.blockSize);
    }

    if (hasData) WriteBlock(s);

    if (last) {
        WriteStreamEnd(s.bits, s.combinedCrc);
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
    s.bits.Direct(CompressedBytes(s), s.compressedCapacity);
    WriteBlock(s);
    const std::uint64_t bits = s.bits.BitCount();
    s.bits.Flush();
    s.compressedLength = s.bits.Length();
    s.copyPosition = 0;
    return s.bits.Overflowed() ? 0 : bits;
}

}  // namespace norix::codec
