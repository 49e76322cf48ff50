// Huffman code lengths for one table, limited to a maximum length.
#pragma once

#include <cstdint>

namespace norix::codec {

// Writes the code length of each of the `alphabetSize` symbols to `lengths`.
// Symbols of frequency 0 are treated as frequency 1. While some length exceeds
// `maxLength`, the weights (all but the last symbol's) are halved and the tree
// is built again.
void BuildCodeLengths(unsigned char* lengths, const std::uint32_t* frequency, int alphabetSize,
                      int maxLength);

}  // namespace norix::codec
