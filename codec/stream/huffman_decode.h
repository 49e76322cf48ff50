// Canonical Huffman decoding tables of one coding table of a block: the
// limit/base/permutation form of the format, plus a direct lookup of the
// first kFastLookupBits bits that settles most symbols with one load.
#pragma once

#include <cstdint>

#include "codec/stream/format_constants.h"

namespace norix::codec {

constexpr int kFastLookupBits = 10;

// The run lookup: indexed by the next kRunLookupBits bits, it settles at once
// the digits of a zero run that lie wholly among them (at most
// kRunLookupDigits) and the symbol that follows them, when that symbol lies
// wholly among them too: in text, about every other symbol is a run digit.
constexpr int kRunLookupBits = 10;
constexpr int kRunLookupDigits = 3;
constexpr int kRunLookupSymbols = kRunLookupDigits + 1;  // most symbols one entry settles

// An entry of the run lookup, its fields in whole bytes where they fit, so
// that most come out with a shift and a byte move:
//   byte 0       bits the entry settles; 0 when the first code is longer than
//                the index or is no code of the alphabet: decode that symbol
//                with DecodeSymbol
//   byte 1       the list position of the symbol after the digits (0 if none)
//   byte 2       the digits' run length at weight 1 (bijective base 2)
//   byte 3       bits 0..1: run digits among the bits; bit 2: a list position
//                follows the digits; bit 3: the end of the block follows the
//                digits; bits 4..6: symbols settled, the digits and the one
//                after them, if any
namespace run_lookup {
constexpr std::uint32_t kBitsMask = 255;
constexpr int kPositionShift = 8;
constexpr std::uint32_t kPositionMask = 255;
constexpr int kRunLengthShift = 16;
constexpr std::uint32_t kRunLengthMask = 255;
constexpr int kDigitsShift = 24;
constexpr std::uint32_t kDigitsMask = 3;
constexpr int kListSymbolShift = 26;
constexpr std::uint32_t kEndOfBlock = 1u << 27;
constexpr int kSymbolsShift = 28;
constexpr std::uint32_t kSymbolsMask = 7;
}  // namespace run_lookup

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
    std::uint32_t runs[1u << kRunLookupBits];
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
