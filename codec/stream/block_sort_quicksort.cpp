// Three-way radix quicksort on one byte column at a time, handing small or
// deep ranges to the shell sort.
#include <algorithm>

#include "codec/stream/block_sort_sorter.h"

namespace norix::codec::blocksort {
namespace {

// After the first swap a <= b holds, so when c lies below b the median is the larger of a and c:
// for 7, 3, 5 the swap gives 3, 7, then b becomes 5.
std::int32_t MedianOfThree(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (a > b) std::swap(a, b);
    if (b > c) {
        b = c;
        if (a > b) b = a;
    }
    return b;
}

}  // namespace

// Bounds are inclusive, and the rotations in the range must already agree on their first
// depthStart bytes. An early return over budget leaves the range partly sorted with no signal, so
// the caller has to ask OverBudget() itself.
void BlockSorter::Quicksort(std::int32_t loStart, std::int32_t hiStart, std::int32_t depthStart) {
    std::int32_t* const pos = position_;
    const unsigned char* const b = block_;
    std::int32_t sp = 0;
    stack_[sp++] = {loStart, hiStart, depthStart};

    while (sp > 0) {
        const QuicksortFrame frame = stack_[--sp];
        const std::int32_t lo = frame.lo;
        const std::int32_t hi = frame.hi;
        const std::int32_t d = frame.depth;

        // Empty parts, where hi is lo - 1, also end here; the shell sort returns at once for fewer
        // than two entries.
        if (hi - lo < kQuicksortSmallRange || d > kQuicksortMaxDepth) {
            ShellSort(lo, hi, d);
            if (OverBudget()) return;
            continue;
        }

        // The pivot is a byte present in the range, so the equal part is never empty. Pivot and
        // swap order shape the arrangement the shell sort receives, and with it the work counted.
        const std::int32_t med =
            MedianOfThree(b[pos[lo] + d], b[pos[hi] + d], b[pos[(lo + hi) >> 1] + d]);

        // Throughout the scans, lo .. ltLo - 1 and gtHi + 1 .. hi hold equal bytes, ltLo .. unLo -
        // 1 smaller ones, unHi + 1 .. gtHi greater ones, and unLo .. unHi is unexamined.
        std::int32_t unLo = lo, ltLo = lo;
        std::int32_t unHi = hi, gtHi = hi;
        for (;;) {
            while (unLo <= unHi) {
                const std::int32_t diff = static_cast<std::int32_t>(b[pos[unLo] + d]) - med;
                if (diff == 0) {
                    std::swap(pos[unLo], pos[ltLo]);
                    ++ltLo;
                    ++unLo;
                    continue;
                }
                if (diff > 0) break;
                ++unLo;
            }
            while (unLo <= unHi) {
                const std::int32_t diff = static_cast<std::int32_t>(b[pos[unHi] + d]) - med;
                if (diff == 0) {
                    std::swap(pos[unHi], pos[gtHi]);
                    --gtHi;
                    --unHi;
                    continue;
                }
                if (diff < 0) break;
                --unHi;
            }
            if (unLo > unHi) break;
            std::swap(pos[unLo], pos[unHi]);
            ++unLo;
            --unHi;
        }

        if (gtHi < ltLo) {
            // Every entry has the median byte here: look one column further.
            stack_[sp++] = {lo, hi, d + 1};
            continue;
        }

        // Swapping only the shorter length moves the equal entries inward without overlap. With lo
        // 0, ltLo 2 and unLo 7, entries 0 and 1 trade with 5 and 6, and lessEnd becomes 4.
        const std::int32_t m1 = std::min(ltLo - lo, unLo - ltLo);
        for (std::int32_t t = 0; t < m1; ++t) std::swap(pos[lo + t], pos[unLo - m1 + t]);
        const std::int32_t m2 = std::min(hi - gtHi, gtHi - unHi);
        for (std::int32_t t = 0; t < m2; ++t) std::swap(pos[unLo + t], pos[hi - m2 + 1 + t]);

        const std::int32_t lessEnd = lo + unLo - ltLo - 1;
        const std::int32_t greaterStart = hi - (gtHi - unHi) + 1;
        // Only the equal part has settled this column, so it alone goes one deeper. The greater
        // part, pushed last, is popped first.
        const QuicksortFrame parts[3] = {
            {lo, lessEnd, d}, {lessEnd + 1, greaterStart - 1, d + 1}, {greaterStart, hi, d}};
        for (const QuicksortFrame& part : parts) {
            if (sp < stackCapacity_) {
                stack_[sp++] = part;
            } else {
                // The capacity is sized so this cannot happen; if it ever did,
                // sorting the range right away still yields the right order.
                ShellSort(part.lo, part.hi, part.depth);
                if (OverBudget()) return;
            }
        }
    }
}

}  // namespace norix::codec::blocksort
