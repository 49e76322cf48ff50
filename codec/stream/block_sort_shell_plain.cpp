// The shell sort with plain word compares.
#include "codec/stream/block_sort_sorter.h"

namespace norix::codec::blocksort {

void BlockSorter::ShellSortPlain(std::int32_t lo, std::int32_t hi, std::int32_t depth) {
    ShellSortWith<detail::PlainSteps>(lo, hi, depth);
}

}  // namespace norix::codec::blocksort
