// The block sort: orders the rotations of a block, randomising the block and
// sorting it again when the first attempt runs over its work budget.
#pragma once

#include <cstdint>

// Thresholds and increments of the block sort. The randomisation decision
// depends on the exact amount of comparison work, so every value here fixes
// the compressed output bit for bit.
namespace norix::codec::blocksort {

// Blocks up to this length are sorted by the shell sort alone.
constexpr std::int32_t kShellOnlyMaxLength = 4000;

constexpr std::int32_t kBucketCount = 65536;  // one per two-byte prefix

// Increments of the shell sort that orders the 256 big buckets by size.
constexpr std::int32_t kBigBucketIncrements[] = {121, 40, 13, 4, 1};

// Quicksort: ranges shorter than this (hi - lo below it) or deeper than the
// depth limit go to the shell sort.
constexpr std::int32_t kQuicksortSmallRange = 20;
constexpr std::int32_t kQuicksortMaxDepth = 10;
constexpr std::int32_t kQuicksortStartDepth = 2;

// Every partition at one depth leaves children that lack the median byte, so
// along any path at most 255 partitions stay at one depth, each leaving at most
// two pending ranges on the stack (the lesser and the equal part), then one
// step to the next depth leaves at most one. Depths 2 to 10 partition; the
// popped range adds its three children on top. No input can need more entries
// than this, which keeps the pass identical to one with an unbounded stack.
constexpr std::int32_t kQuicksortStackCapacity =
    (kQuicksortMaxDepth - kQuicksortStartDepth + 1) * (2 * 255 + 1) + 3;

// Shell sort increments, ascending; the sort starts with the largest one that
// is smaller than the range length.
constexpr std::int32_t kShellIncrements[] = {1,     4,      13,     40,     121,
                                             364,   1093,   3280,   9841,   29524,
                                             88573, 265720, 797161, 2391484};
constexpr int kShellIncrementCount = sizeof(kShellIncrements) / sizeof(kShellIncrements[0]);

// Rotation compare: plain byte comparisons before the cached ranks take part,
// then steps of this many bytes, each step one unit of work.
constexpr int kComparePlainPrefix = 6;
constexpr int kCompareStep = 4;

// Largest rank stored in the cache of partial sort results (16-bit entries).
constexpr std::int32_t kCacheMaxRank = 65534;

}  // namespace norix::codec::blocksort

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
    std::int64_t firstAttemptWork;  // compare steps the first attempt counted, up to where it stopped
};

// Sorts the rotations of block[0 .. length - 1] (length >= 1) into
// arrays.position. When the block is randomised its bytes are changed in place
// and `used` (256 flags) is rebuilt from them.
BlockSortResult SortBlock(const BlockSortArrays& arrays, std::uint32_t length, int workFactor,
                          bool* used);

}  // namespace norix::codec
