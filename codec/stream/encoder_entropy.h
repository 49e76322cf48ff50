// The entropy stage of the encoder: move-to-front coding of the sorted block
// into symbols (zero runs as RUNA/RUNB digits), then the choice of the Huffman
// tables that code them: how many, which table codes each 50-symbol group, the
// code lengths and the canonical codes.
#pragma once

#include <cstdint>
#include <cstring>

#include "codec/stream/format_constants.h"

namespace norix::codec {

struct MoveToFrontOutput {
    int alphabetSize;          // used byte values + 2
    std::uint32_t symbolCount; // including the end-of-block symbol
};

// Reads the byte preceding each sorted rotation and writes the symbols as
// 16-bit values to `symbols`. `symbols` may be the storage of `position`
// itself: symbol m is written only after position entry m has been read, and
// at most length + 1 symbols (2 bytes each) fit into length 4-byte entries.
// `frequency` receives the count of each of the alphabetSize symbols.
MoveToFrontOutput MoveToFrontEncode(const unsigned char* block, const std::uint32_t* position,
                                    std::uint32_t length, const bool* used,
                                    unsigned char* symbols, std::uint32_t* frequency);

// The symbols are kept as raw 16-bit values inside reused storage.
inline std::uint16_t LoadSymbol(const unsigned char* symbols, std::uint32_t index) {
    std::uint16_t value;
    std::memcpy(&value, symbols + 2 * static_cast<std::size_t>(index), sizeof value);
    return value;
}

struct HuffmanTables {
    int tableCount;
    std::uint32_t selectorCount;
    unsigned char selector[format::kMaxSelectors];
    unsigned char selectorMtf[format::kMaxSelectors];  // move-to-front form, as written
    unsigned char length[format::kMaxTables][format::kMaxAlphabetSize];
    std::uint32_t code[format::kMaxTables][format::kMaxAlphabetSize];
    std::uint32_t frequency[format::kMaxTables][format::kMaxAlphabetSize];
};

// Number of tables for a block of `symbolCount` symbols.
int TableCountFor(std::uint32_t symbolCount);

// Fills selectors, their move-to-front form, code lengths and codes for the
// symbols (16-bit values, see LoadSymbol) with the given symbol frequencies.
void ChooseTables(const unsigned char* symbols, std::uint32_t symbolCount, int alphabetSize,
                  const std::uint32_t* symbolFrequency, HuffmanTables& tables);

// Canonical codes from code lengths: increasing length, then increasing symbol.
void AssignCanonicalCodes(const unsigned char* length, int alphabetSize, std::uint32_t* code);

// Huffman code lengths for one table, limited to a maximum length.
// Writes the code length of each of the `alphabetSize` symbols to `lengths`.
// Symbols of frequency 0 are treated as frequency 1. While some length exceeds
// `maxLength`, the weights (all but the last symbol's) are halved and the tree
// is built again.
void BuildCodeLengths(unsigned char* lengths, const std::uint32_t* frequency, int alphabetSize,
                      int maxLength);

}  // namespace norix::codec
