// Move-to-front coding of the sorted block into the symbols of the entropy
// coder, with zero runs written as RUNA/RUNB digits.
#pragma once

#include <cstdint>
#include <cstring>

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

}  // namespace norix::codec
