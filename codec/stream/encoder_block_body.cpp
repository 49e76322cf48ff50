// Writing the block body: move-to-front coding, table choice, then the
// byte maps, tables, selectors and coded symbols in stream order.
#include "codec/stream/encoder_block.h"
#include "codec/stream/move_to_front_encode.h"

namespace norix::codec {
namespace {

// Codes a sorted block in two phases: WriteBlockBody first derives the symbols and code tables,
// then passes them to the four writers, which append to one shared BitWriter. The selectors, code
// lengths and codes all come from ChooseTables, so it must finish before they are written. The
// order of the writer calls is the field order of the stream.
void WriteByteMaps(BitWriter& bits, const bool* used) {
    bool rangeUsed[16];
    for (int r = 0; r < 16; ++r) {
        rangeUsed[r] = false;
        for (int j = 0; j < 16; ++j) rangeUsed[r] = rangeUsed[r] || used[r * 16 + j];
    }
    // All 16 range flags precede the maps, and a range without a used value gets no map. A block
    // holding only byte 97 sets flag 6 and takes 16 + 16 = 32 bits.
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
        // A group that reuses the previous group's table has position 0 and costs one bit;
        // position 2 gives 110 in three bits.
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
        // The running length carries over between symbols, and a 0 bit ends each one. Lengths 5,
        // 7, 6 give 0, then 10 10 0, then 11 0.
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
    // Groups must be cut exactly as SelectTables cut them, since selector[group] is found by
    // counting; the last group may be shorter.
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

}  // namespace

void WriteBlockBody(EncoderState& s) {
    // The sorted positions are read once; their storage then holds the symbols.
    auto* symbols = reinterpret_cast<unsigned char*>(s.position);
    // This call overwrites the sorted order, so nothing after it may read s.position as positions.
    const MoveToFrontOutput mtf = MoveToFrontEncode(s.block, s.position, s.blockLength, s.used,
                                                    symbols, s.symbolFrequency);
    s.symbolCount = mtf.symbolCount;
    ChooseTables(symbols, mtf.symbolCount, mtf.alphabetSize, s.symbolFrequency, s.tables);

    WriteByteMaps(s.bits, s.used);
    WriteSelectors(s.bits, s.tables);
    WriteCodeLengths(s.bits, s.tables, mtf.alphabetSize);
    WriteSymbols(s.bits, s.tables, symbols, mtf.symbolCount);
}

}  // namespace norix::codec
