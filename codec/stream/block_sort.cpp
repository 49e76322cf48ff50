#include "codec/stream/block_sort.h"

#include "codec/stream/block_sort_sorter.h"
#include "codec/stream/randomisation.h"

namespace norix::codec {
namespace {

void RandomiseBlock(unsigned char* block, std::uint32_t length, bool* used) {
    RandomisationMask mask;
    for (int v = 0; v < 256; ++v) used[v] = false;
    for (std::uint32_t i = 0; i < length; ++i) {
        block[i] = static_cast<unsigned char>(block[i] ^ mask.Next());
        used[block[i]] = true;
    }
}

}  // namespace

BlockSortResult SortBlock(const BlockSortArrays& arrays, std::uint32_t length, int workFactor,
                          bool* used) {
    const auto n = static_cast<std::int32_t>(length);
    blocksort::BlockSorter sorter(arrays, n);
    sorter.SetBudget(static_cast<std::int64_t>(workFactor) * (n - 1), true);
    sorter.SortPass();

    BlockSortResult result{0, false};
    if (sorter.OverBudget()) {
        // Highly repetitive blocks make the comparisons long; randomising breaks
        // the repetition, and this second pass must finish whatever it costs.
        RandomiseBlock(arrays.block, length, used);
        sorter.SetBudget(0, false);
        sorter.SortPass();
        result.randomised = true;
    }
    for (std::uint32_t i = 0; i < length; ++i) {
        if (arrays.position[i] == 0) {
            result.origin = i;
            break;
        }
    }
    return result;
}

}  // namespace norix::codec
