// The block writer: sorts a block, runs the entropy stage over it and writes
// the block's fields in stream order (signature, CRC, origin, byte maps,
// tables, selectors and coded symbols).
#include "codec/stream/block_encoder.h"

#include "codec/stream/codec_stream.h"
#include "codec/stream/stream_framing.h"

namespace norix::codec {
namespace {

// Sends 16 bits saying which ranges of 16 byte values occur, then 16 more bits for each range that
// does. A block holding only the byte 97 sets range 6 (97 / 16) and, within it, bit 1, so its maps
// take 32 bits.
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
        // The selector goes out as its move-to-front position, in unary. For j = 3 the field is (8
        // - 1) << 1 = 14, the four bits 1110; for j = 0 it is a single 0 bit.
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
        // The start length is that of symbol 0, so the first pass writes just the closing 0 bit.
        // Going from length 5 to 7 writes 10 10 0, and from 7 to 6 writes 11 0.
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
        // The last group may be short; without this limit the loop would code entries past the
        // last symbol.
        if (ge > symbolCount) ge = symbolCount;
        // Coding needs the table number itself, not the move-to-front position that WriteSelectors
        // sends for the same group.
        const int t = tables.selector[group];
        const unsigned char* length = tables.length[t];
        const std::uint32_t* code = tables.code[t];
        for (std::uint32_t i = gs; i < ge; ++i) {
            const std::uint16_t s = LoadSymbol(symbols, i);
            bits.Write(length[s], code[s]);
        }
    }
}

}  // namespace

// When an allocation fails, the arrays that were obtained stay in their fields, where Release
// finds them.
int BlockEncoder::Allocate(const CodecAllocator& allocator, int blockSize, int workFactor) {
    maxBlockLength_ = format::kBlockSizeUnit * static_cast<std::uint32_t>(blockSize);
    workFactor_ = workFactor;
    const auto maxLength = static_cast<int>(maxBlockLength_);
    cache_ = static_cast<std::uint16_t*>(allocator.Allocate(maxLength + static_cast<int>(format::kOvershoot),
                                                            static_cast<int>(sizeof(std::uint16_t))));
    position_ = static_cast<std::uint32_t*>(allocator.Allocate(maxLength, static_cast<int>(sizeof(std::uint32_t))));
    buckets_ = static_cast<std::uint32_t*>(
        allocator.Allocate(blocksort::kBucketCount + 1, static_cast<int>(sizeof(std::uint32_t))));
    return cache_ && position_ && buckets_ ? CodecOk : CodecMemError;
}

void BlockEncoder::Release(const CodecAllocator& allocator) {
    allocator.Free(cache_);
    allocator.Free(position_);
    allocator.Free(buckets_);
    // Cleared so that a later Release does not hand the same storage back twice.
    cache_ = nullptr;
    position_ = nullptr;
    buckets_ = nullptr;
}

// Keeps the pointers to the block and to the used flags rather than copies, so both must stay
// valid and unchanged until Write has finished.
void BlockEncoder::Sort(unsigned char* block, std::uint32_t length, bool* used) {
    block_ = block;
    length_ = length;
    used_ = used;
    const BlockSortArrays arrays{block, cache_, position_, buckets_, quicksortStack_, blocksort::kQuicksortStackCapacity};
    const BlockSortResult result = SortBlock(arrays, length, workFactor_, used);
    origin_ = result.origin;
    randomised_ = result.randomised;
}

// Needs a Sort first, which sets the origin and the randomised flag. Each Sort serves one Write,
// because WriteBody overwrites the sorted positions.
void BlockEncoder::Write(BitWriter& bits, std::uint32_t blockCrc) {
    WriteMark(bits, format::kBlockSignature);
    bits.Write32(blockCrc);
    bits.Write(1, randomised_ ? 1u : 0u);
    bits.Write(format::kOriginPointerBits, origin_);
    WriteBody(bits);
}

void BlockEncoder::WriteBody(BitWriter& bits) {
    // The sorted positions are read once; their storage then holds the symbols.
    auto* symbols = reinterpret_cast<unsigned char*>(position_);
    const MoveToFrontOutput mtf = MoveToFrontEncode(block_, position_, length_, used_, symbols, symbolFrequency_);
    // The tables depend on the symbol frequencies counted by the move-to-front pass, and must be
    // settled before the selectors and code lengths are written.
    ChooseTables(symbols, mtf.symbolCount, mtf.alphabetSize, symbolFrequency_, tables_);

    WriteByteMaps(bits, used_);
    WriteSelectors(bits, tables_);
    WriteCodeLengths(bits, tables_, mtf.alphabetSize);
    WriteSymbols(bits, tables_, symbols, mtf.symbolCount);
}

std::uint64_t BlockEncoder::Encode(unsigned char* block, std::uint32_t length, bool* used, std::uint32_t blockCrc) {
    Sort(block, length, used);
    BitWriter bits;
    bits.Direct(CodingArea(), CodingCapacityFor(maxBlockLength_));
    Write(bits, blockCrc);
    // Read before Flush, so the result is the number of bits Write produced.
    const std::uint64_t count = bits.BitCount();
    bits.Flush();
    // Zero reports that the block did not fit the coding area; it cannot be a real count, since
    // every block writes at least its signature and CRC.
    return bits.Overflowed() ? 0 : count;
}

}  // namespace norix::codec
