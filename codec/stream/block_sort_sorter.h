// One pass of the block sort and its budget. Internal to the block sort.
#pragma once

#include <cstdint>

#include "codec/stream/block_sort.h"
#include "codec/stream/block_sort_constants.h"

namespace norix::codec::blocksort {

class BlockSorter {
public:
    BlockSorter(const BlockSortArrays& arrays, std::int32_t length)
        : block_(arrays.block), cache_(arrays.cache),
          position_(reinterpret_cast<std::int32_t*>(arrays.position)),
          buckets_(arrays.buckets), stack_(arrays.stack),
          stackCapacity_(arrays.stackCapacity), length_(length) {}

    void SetBudget(std::int64_t workLimit, bool firstAttempt) {
        workLimit_ = workLimit;
        workDone_ = 0;
        firstAttempt_ = firstAttempt;
    }

    // Sorts every rotation, or stops early once the first attempt is over budget.
    void SortPass();

    bool OverBudget() const { return firstAttempt_ && workDone_ > workLimit_; }

private:
    void PrepareOvershoot();
    void BucketSortPass();
    void OrderBigBuckets(std::int32_t* order) const;
    void SortEqualPairBucket(std::int32_t s);
    void RefreshCache(std::int32_t s);
    void SpreadToPredecessors(std::int32_t s, const bool* bigDone);
    void Quicksort(std::int32_t lo, std::int32_t hi, std::int32_t depth);
    void ShellSort(std::int32_t lo, std::int32_t hi, std::int32_t depth);
    bool RotationGreater(std::int32_t i1, std::int32_t i2);

    std::int32_t Predecessor(std::int32_t p) const { return p == 0 ? length_ - 1 : p - 1; }
    std::int32_t BucketStart(std::int32_t bucket) const {
        return static_cast<std::int32_t>(buckets_[bucket] & kBucketStartMask);
    }

    unsigned char* block_;
    std::uint16_t* cache_;
    std::int32_t* position_;
    std::uint32_t* buckets_;
    QuicksortFrame* stack_;
    std::int32_t stackCapacity_;
    std::int32_t length_;

    // 64 bits: an unbounded second pass over a pathological block can count
    // far beyond 2^31 steps, and the first attempt must not wrap either.
    std::int64_t workDone_ = 0;
    std::int64_t workLimit_ = 0;
    bool firstAttempt_ = true;
};

// Is the rotation at i1 greater than the one at i2? Bytes first, then the
// cached ranks, which let a comparison stop at the first already-ranked pair.
inline bool BlockSorter::RotationGreater(std::int32_t i1, std::int32_t i2) {
    const unsigned char* b = block_;
    for (int k = 0; k < kComparePlainPrefix; ++k) {
        if (b[i1] != b[i2]) return b[i1] > b[i2];
        ++i1;
        ++i2;
    }
    const std::uint16_t* q = cache_;
    const std::int32_t n = length_;
    std::int32_t k = n;
    std::int64_t steps = 0;
    do {
        for (int t = 0; t < kCompareStep; ++t) {
            if (b[i1] != b[i2]) {
                workDone_ += steps;
                return b[i1] > b[i2];
            }
            if (q[i1] != q[i2]) {
                workDone_ += steps;
                return q[i1] > q[i2];
            }
            ++i1;
            ++i2;
        }
        if (i1 >= n) i1 -= n;
        if (i2 >= n) i2 -= n;
        k -= kCompareStep;
        ++steps;
    } while (k >= 0);
    workDone_ += steps;
    return false;
}

}  // namespace norix::codec::blocksort
