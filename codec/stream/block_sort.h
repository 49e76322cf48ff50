// The block sort: orders the rotations of a block, randomising the block and
// sorting it again when the first attempt runs over its work budget.
#pragma once

#include <cstdint>

namespace norix::codec {

struct QuicksortFrame {
    std::int32_t lo;
    std::int32_t hi;
    std::int32_t depth;
};

// Caller-owned work areas, for a block of `length` bytes.
struct BlockSortArrays {
    unsigned char* block;       // length + 20 bytes; the block in 0 .. length - 1
    std::uint16_t* cache;       // length + 20 entries
    std::uint32_t* position;    // length entries: the sorted rotation starts
    std::uint32_t* buckets;     // 65537 entries
    QuicksortFrame* stack;      // quicksort work stack
    std::int32_t stackCapacity;
};

struct BlockSortResult {
    std::uint32_t origin;   // row of the unrotated block
    bool randomised;        // the block bytes were randomised before the final sort
};

// Sorts the rotations of block[0 .. length - 1] (length >= 1) into
// arrays.position. When the block is randomised its bytes are changed in place
// and `used` (256 flags) is rebuilt from them.
BlockSortResult SortBlock(const BlockSortArrays& arrays, std::uint32_t length, int workFactor,
                          bool* used);

}  // namespace norix::codec
