// Canonical Huffman decoding tables of one coding table of a block: the
// limit/base/permutation form of the format, plus a direct lookup of the
// first kFastLookupBits bits that settles most symbols with one load.
#pragma once

#include <cstdint>

#include "codec/stream/format_constants.h"

namespace norix::codec {

constexpr int kFastLookupBits = 10;

struct HuffmanDecodeTable {
    // Per code length l (1 to 20): the largest l-bit code value of that length
    // (-1 when no value of l bits ends a code), and the value subtracted from a
    // code of that length to index `permutation`.
    std::int32_t limit[format::kMaxCodeLength + 1];
    std::int32_t base[format::kMaxCodeLength + 1];
    // Symbols in code order: by length, then by symbol number.
    std::uint16_t permutation[format::kMaxAlphabetSize];
    // Indexed by the next kFastLookupBits bits: 0 when the code is longer;
    // else the code length in bits 9..13 and the symbol in bits 0..8, or
    // kInvalidCode when the code value falls outside the alphabet.
    std::uint16_t fast[1u << kFastLookupBits];
    int minLength;
    int maxLength;
    int alphabetSize;
};

struct DecodedSymbol {
    int length;  // bits the decision needs (the whole code when valid)
    int symbol;  // -1: the bits name no symbol of the alphabet
};

constexpr std::uint16_t kInvalidCode = 0x8000;
constexpr int kPeekBits = format::kMaxCodeLength;

// `lengths` holds a code length of 1 to 20 for each of the alphabetSize
// symbols (2 to 258); the parser has checked both.
void BuildHuffmanDecodeTable(HuffmanDecodeTable& table, const std::uint8_t* lengths, int alphabetSize);

// `peek` holds the next kPeekBits bits of the stream, MSB first (zero bits
// past the end of the available input). The caller checks `length` against the
// bits really available before trusting the result.
inline DecodedSymbol DecodeSymbol(const HuffmanDecodeTable& table, std::uint32_t peek) {
    const std::uint16_t entry = table.fast[peek >> (kPeekBits - kFastLookupBits)];
    if (entry != 0) {
        const int length = (entry >> 9) & 31;
        return {length, (entry & kInvalidCode) ? -1 : static_cast<int>(entry & 511)};
    }
    int length = table.minLength > kFastLookupBits ? table.minLength : kFastLookupBits + 1;
    for (; length <= format::kMaxCodeLength; ++length) {
        const std::int32_t value = static_cast<std::int32_t>(peek >> (kPeekBits - length));
        if (value <= table.limit[length]) {
            const std::int32_t index = value - table.base[length];
            if (index < 0 || index >= table.alphabetSize) return {length, -1};
            return {length, table.permutation[index]};
        }
    }
    return {format::kMaxCodeLength, -1};
}

}  // namespace norix::codec
