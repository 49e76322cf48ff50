// The block sort: a sort pass is the two-byte bucket sort with its
// big-bucket steps and a three-way radix quicksort inside each bucket, or the
// shell sort alone for short blocks; a block whose first pass runs over its
// budget is randomised and sorted again.
#include "codec/stream/block_sort.h"

#include <algorithm>

#include "codec/stream/block_sort_sorter.h"
#include "codec/stream/randomisation.h"

namespace norix::codec::blocksort {
namespace {

// How far ahead the partition and the spread to predecessors ask for the
// bytes they will read: the positions are in no order, so each read is a
// likely cache miss.
constexpr std::int32_t kPartitionLookahead = 16;

std::int32_t MedianOfThree(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (a > b) std::swap(a, b);
    if (b > c) {
        b = c;
        if (a > b) b = a;
    }
    return b;
}

}  // namespace

// Comparisons run past the end of the block; the copied start and the
// matching cache entries make those reads see the rotation's continuation.
void BlockSorter::PrepareOvershoot() {
    const std::int32_t n = length_;
    for (std::int32_t i = 0; i < 20; ++i) block_[n + i] = block_[i % n];
    std::fill(cache_, cache_ + n + 20, std::uint16_t{0});
}

void BlockSorter::SortPass() {
    PrepareOvershoot();
    workDone_ = 0;
    if (length_ <= kShellOnlyMaxLength) {
        for (std::int32_t i = 0; i < length_; ++i) position_[i] = i;
        ShellSort(0, length_ - 1, 0);
        return;
    }
    BucketSortPass();
}

void BlockSorter::OrderBigBuckets(std::int32_t* order) const {
    auto bigSize = [this](std::int32_t v) {
        return buckets_[(v + 1) << 8] - buckets_[v << 8];
    };
    for (std::int32_t v = 0; v < 256; ++v) order[v] = v;
    for (std::int32_t h : kBigBucketIncrements) {
        for (std::int32_t i = h; i <= 255; ++i) {
            const std::int32_t value = order[i];
            std::int32_t j = i;
            while (bigSize(order[j - h]) > bigSize(value)) {
                order[j] = order[j - h];
                j -= h;
                if (j <= h - 1) break;
            }
            order[j] = value;
        }
    }
}

// Bucket (s, s) follows from the sorted rest of big bucket s: the rotations
// "s s x..." are ordered like "s x...", so scanning the finished buckets from
// both ends and taking each predecessor that is s fills it in order.
void BlockSorter::SortEqualPairBucket(std::int32_t s) {
    const std::int32_t pair = (s << 8) + s;
    std::int32_t put0 = BucketStart(pair);
    std::int32_t get0 = BucketStart(s << 8);
    std::int32_t put1 = BucketStart(pair + 1) - 1;
    std::int32_t get1 = BucketStart((s + 1) << 8) - 1;
    while (get0 < put0) {
        const std::int32_t k = Predecessor(position_[get0]);
        if (block_[k] == s) position_[put0++] = k;
        ++get0;
    }
    while (get1 > put1) {
        const std::int32_t k = Predecessor(position_[get1]);
        if (block_[k] == s) position_[put1--] = k;
        --get1;
    }
}

// Ranks within the finished big bucket s let later comparisons stop early.
void BlockSorter::RefreshCache(std::int32_t s) {
    const std::int32_t start = BucketStart(s << 8);
    const std::int32_t size = BucketStart((s + 1) << 8) - start;
    int shift = 0;
    while ((size >> shift) > kCacheMaxRank) ++shift;
    for (std::int32_t j = 0; j < size; ++j) {
        const std::int32_t a = position_[start + j];
        const auto rank = static_cast<std::uint16_t>(j >> shift);
        cache_[a] = rank;
        if (a < 20) cache_[a + length_] = rank;
    }
}

// The sorted big bucket s orders every bucket (t, s): "t s x..." sorts like
// "s x...". Buckets of finished big buckets are left as they are; the others
// are finished by this, and their own big bucket's turn skips them.
void BlockSorter::SpreadToPredecessors(std::int32_t s, const bool* bigDone) {
    // Predecessors in finished big buckets go to a scratch slot that never
    // advances, which keeps the loop free of a hard-to-predict branch.
    std::int32_t* next[256];
    std::int32_t advance[256];
    std::int32_t discarded;
    for (std::int32_t t = 0; t < 256; ++t) {
        next[t] = bigDone[t] ? &discarded : position_ + BucketStart((t << 8) + s);
        advance[t] = bigDone[t] ? 0 : 1;
    }
    const std::int32_t end = BucketStart((s + 1) << 8);
    for (std::int32_t j = BucketStart(s << 8); j < end; ++j) {
        if (end - j > kPartitionLookahead) detail::Prefetch(block_ + position_[j + kPartitionLookahead] - 1);
        const std::int32_t k = Predecessor(position_[j]);
        const unsigned char t = block_[k];
        *next[t] = k;
        next[t] += advance[t];
    }
}

void BlockSorter::BucketSortPass() {
    const std::int32_t n = length_;
    std::uint32_t* ftab = buckets_;
    std::fill(ftab, ftab + kBucketCount + 1, 0u);

    std::uint32_t c1 = block_[n - 1];
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t c2 = block_[i];
        ++ftab[(c1 << 8) + c2];
        c1 = c2;
    }
    for (std::int32_t b = 1; b <= kBucketCount; ++b) ftab[b] += ftab[b - 1];

    c1 = block_[0];
    for (std::int32_t i = 0; i < n - 1; ++i) {
        const std::uint32_t c2 = block_[i + 1];
        const std::uint32_t j = (c1 << 8) + c2;
        c1 = c2;
        position_[--ftab[j]] = i;
    }
    const std::uint32_t last = (static_cast<std::uint32_t>(block_[n - 1]) << 8) + block_[0];
    position_[--ftab[last]] = n - 1;

    std::int32_t order[256];
    OrderBigBuckets(order);

    bool bigDone[256] = {};
    for (std::int32_t i = 0; i < 256; ++i) {
        const std::int32_t s = order[i];

        for (std::int32_t j = 0; j < 256; ++j) {
            // (s, s) is filled from the rest of big bucket s below
            // (SortEqualPairBucket), and (s, j) of a finished big bucket j
            // was filled in order when j finished (SpreadToPredecessors):
            // neither is sorted here, and no bucket needs a mark of its own.
            if (j == s || bigDone[j]) continue;
            const std::int32_t bucket = (s << 8) + j;
            const std::int32_t lo = BucketStart(bucket);
            const std::int32_t hi = BucketStart(bucket + 1) - 1;
            if (hi > lo) {
                Quicksort(lo, hi, kQuicksortStartDepth);
                if (OverBudget()) return;
            }
        }

        SortEqualPairBucket(s);

        bigDone[s] = true;
        if (i < 255) RefreshCache(s);

        SpreadToPredecessors(s, bigDone);
    }
}

// How many columns from depth d on hold one byte throughout the range, up to
// 8 a call (the eight bytes at depth d of every entry against the first's);
// stops at the first entry that differs at d itself. Reads at most 7 bytes
// past depth d, at most 17 past a start while d is at most 10.
std::int32_t BlockSorter::SharedColumns(std::int32_t lo, std::int32_t hi, std::int32_t d) const {
    const std::int32_t* const pos = position_;
    const unsigned char* const b = block_ + d;
    std::int32_t shared = 0;
    for (;;) {
        const std::uint64_t first = LoadBigEndian64(b + shared + pos[lo]);
        std::uint64_t differ = 0;
        for (std::int32_t k = lo + 1; k <= hi; ++k) {
            if (hi - k > kPartitionLookahead) detail::Prefetch(b + shared + pos[k + kPartitionLookahead]);
            differ |= first ^ LoadBigEndian64(b + shared + pos[k]);
            if ((differ >> 56) != 0) return shared;
        }
        if (differ != 0) return shared + detail::LeadingZeroBytes(differ);
        shared += 8;
        if (d + shared > kQuicksortMaxDepth) return shared;
    }
}

// Three-way radix quicksort on one byte column at a time, handing small or
// deep ranges to the shell sort.
void BlockSorter::Quicksort(std::int32_t loStart, std::int32_t hiStart, std::int32_t depthStart) {
    std::int32_t* const pos = position_;
    const unsigned char* const b = block_;
    std::int32_t sp = 0;
    stack_[sp++] = {loStart, hiStart, depthStart};

    while (sp > 0) {
        const QuicksortFrame frame = stack_[--sp];
        const std::int32_t lo = frame.lo;
        const std::int32_t hi = frame.hi;
        std::int32_t d = frame.depth;

        if (hi - lo >= kQuicksortSmallRange && d <= kQuicksortMaxDepth) {
            // A column where every entry has the same byte partitions into
            // one equal part that is taken up again one column further, in
            // the same order; such columns are skipped at once instead.
            d = std::min(d + SharedColumns(lo, hi, d), kQuicksortMaxDepth + 1);
        }
        if (hi - lo < kQuicksortSmallRange || d > kQuicksortMaxDepth) {
            ShellSort(lo, hi, d);
            if (OverBudget()) return;
            continue;
        }

        // SharedColumns stopped at a column with two different bytes.
        const std::int32_t med =
            MedianOfThree(b[pos[lo] + d], b[pos[hi] + d], b[pos[(lo + hi) >> 1] + d]);

        std::int32_t unLo = lo, ltLo = lo;
        std::int32_t unHi = hi, gtHi = hi;
        for (;;) {
            // An entry equal to the median is swapped to its end of the range
            // through a mask rather than a branch (a swap with itself when
            // none has been seen yet; the compiler turned plain selects back
            // into a branch): only the stop is left to the predictor.
            while (unLo <= unHi) {
                if (unHi - unLo > kPartitionLookahead) detail::Prefetch(b + pos[unLo + kPartitionLookahead] + d);
                const std::int32_t here = pos[unLo];
                const std::int32_t c = b[here + d];
                if (c > med) break;
                const std::int32_t equal = c == med ? 1 : 0;
                const std::int32_t other = pos[ltLo];
                const std::int32_t exchanged = (here ^ other) & -equal;
                pos[unLo] = here ^ exchanged;
                pos[ltLo] = other ^ exchanged;
                ltLo += equal;
                ++unLo;
            }
            while (unLo <= unHi) {
                if (unHi - unLo > kPartitionLookahead) detail::Prefetch(b + pos[unHi - kPartitionLookahead] + d);
                const std::int32_t here = pos[unHi];
                const std::int32_t c = b[here + d];
                if (c < med) break;
                const std::int32_t equal = c == med ? 1 : 0;
                const std::int32_t other = pos[gtHi];
                const std::int32_t exchanged = (here ^ other) & -equal;
                pos[unHi] = here ^ exchanged;
                pos[gtHi] = other ^ exchanged;
                gtHi -= equal;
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

        const std::int32_t m1 = std::min(ltLo - lo, unLo - ltLo);
        for (std::int32_t t = 0; t < m1; ++t) std::swap(pos[lo + t], pos[unLo - m1 + t]);
        const std::int32_t m2 = std::min(hi - gtHi, gtHi - unHi);
        for (std::int32_t t = 0; t < m2; ++t) std::swap(pos[unLo + t], pos[hi - m2 + 1 + t]);

        const std::int32_t lessEnd = lo + unLo - ltLo - 1;
        const std::int32_t greaterStart = hi - (gtHi - unHi) + 1;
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

    BlockSortResult result{0, false, sorter.WorkDone()};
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
