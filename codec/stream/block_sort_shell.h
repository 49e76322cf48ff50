// Shell sort of a range of rotations that agree on their first `depth` bytes,
// written once over the compare steps it uses: block_sort_shell_plain.cpp and
// its SSE2 twin instantiate it. Internal to the block sort.
#pragma once

#include "codec/stream/block_sort_sorter.h"

namespace norix::codec::blocksort {

template <class Steps>
NORIX_ALWAYS_INLINE void BlockSorter::ShellSortWith(std::int32_t lo, std::int32_t hi, std::int32_t depth) {
    const std::int32_t count = hi - lo + 1;
    if (count < 2) return;
    std::int32_t* const pos = position_;

    int hp = 0;
    while (kShellIncrements[hp] < count) ++hp;
    for (--hp; hp >= 0; --hp) {
        const std::int32_t h = kShellIncrements[hp];
        const std::int32_t stop = lo + h - 1;
        std::int32_t i = lo + h;
        for (;;) {
            // Three insertions between budget checks.
            for (int copy = 0; copy < 3; ++copy) {
                if (i > hi) goto nextIncrement;
                const std::int32_t v = pos[i];
                const std::uint64_t vPrefix = PlainPrefix(v + depth);
                std::int32_t j = i;
                while (RotationGreater<Steps>(pos[j - h] + depth, v + depth, vPrefix)) {
                    pos[j] = pos[j - h];
                    j -= h;
                    if (j <= stop) break;
                }
                pos[j] = v;
                ++i;
            }
            if (OverBudget()) return;
        }
    nextIncrement:;
    }
}

}  // namespace norix::codec::blocksort
