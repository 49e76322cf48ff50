// Choice of the Huffman tables of a block: how many, which table codes each
// 50-symbol group, the code lengths and the canonical codes.
#pragma once

#include <cstdint>

#include "codec/stream/format_constants.h"

namespace norix::codec {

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

}  // namespace norix::codec
