// The block sorter: one sort pass and its work budget, the rotation compare
// and the shell sort, written once over the compare steps they use (the plain
// steps here, the SSE2 twin in block_sort_shell_sse2.cpp). Internal to the
// block sort.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec/stream/block_sort.h"
#include "codec/stream/simd_dispatch.h"

// The comparison sits in the innermost loop of the shell sort.
#if defined(__GNUC__)
#define NORIX_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define NORIX_ALWAYS_INLINE inline
#endif

namespace norix::codec::blocksort {

namespace detail {

inline std::uint64_t LoadBigEndian64(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap64(v);
#else
    std::uint64_t r = 0;
    for (int k = 0; k < 8; ++k) r = r << 8 | p[k];
    return r;
#endif
}

template <typename T>
inline bool SameWord(const T* a, const T* b, std::size_t count) {
    return std::memcmp(a, b, count * sizeof(T)) == 0;
}

// `bytes` bytes at a and b agree (a multiple of 8).
template <int bytes>
inline bool SameBlock(const void* a, const void* b) {
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    std::uint64_t diff = 0;
    for (int off = 0; off < bytes; off += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, pa + off, 8);
        std::memcpy(&y, pb + off, 8);
        diff |= x ^ y;
    }
    return diff == 0;
}

// Four compare steps agree: 16 bytes and the 16 cache entries beside them.
// The plain form; block_sort_shell_sse2.cpp has the SSE2 twin.
struct PlainSteps {
    static bool FourStepsAgree(const unsigned char* b1, const unsigned char* b2, const std::uint16_t* q1,
                               const std::uint16_t* q2) {
        return SameBlock<16>(b1, b2) && SameBlock<32>(q1, q2);
    }
};

}  // namespace detail

class BlockSorter {
public:
    BlockSorter(const BlockSortArrays& arrays, std::int32_t length)
        : block_(arrays.block), cache_(arrays.cache),
          position_(reinterpret_cast<std::int32_t*>(arrays.position)),
          buckets_(arrays.buckets), stack_(arrays.stack),
          stackCapacity_(arrays.stackCapacity), length_(length), useSse2_(UseSse2()) {}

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
    // Runs the SSE2 twin of the shell sort where the processor has it.
    void ShellSort(std::int32_t lo, std::int32_t hi, std::int32_t depth) {
        if (useSse2_) {
            ShellSortSse2(lo, hi, depth);
        } else {
            ShellSortPlain(lo, hi, depth);
        }
    }
    void ShellSortPlain(std::int32_t lo, std::int32_t hi, std::int32_t depth);
    void ShellSortSse2(std::int32_t lo, std::int32_t hi, std::int32_t depth);
    // The shell sort over the compare steps of `Steps`.
    template <class Steps>
    NORIX_ALWAYS_INLINE void ShellSortWith(std::int32_t lo, std::int32_t hi, std::int32_t depth);
    // The rotation compare; `prefix2` is PlainPrefix(i2), which a caller
    // comparing one rotation with many computes once.
    template <class Steps>
    NORIX_ALWAYS_INLINE bool RotationGreater(std::int32_t i1, std::int32_t i2, std::uint64_t prefix2);
    std::uint64_t PlainPrefix(std::int32_t i) const {
        static_assert(kComparePlainPrefix == 6, "the prefix is compared as the top 6 of 8 bytes");
        return detail::LoadBigEndian64(block_ + i) >> 16;
    }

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
    bool useSse2_;
};

// Is the rotation at i1 greater than the one at i2? Bytes first, then the
// cached ranks, which let a comparison stop at the first already-ranked pair.
// Whole words are compared where they agree; the first difference is always
// found byte by byte, in the order bytes and ranks interleave, so the result
// and the work counted are those of the plain comparison.
template <class Steps>
NORIX_ALWAYS_INLINE bool BlockSorter::RotationGreater(std::int32_t i1, std::int32_t i2,
                                                      std::uint64_t prefix2) {
    const unsigned char* b = block_;
    const std::uint64_t prefix1 = PlainPrefix(i1);
    if (prefix1 != prefix2) return prefix1 > prefix2;
    i1 += kComparePlainPrefix;
    i2 += kComparePlainPrefix;

    const std::uint16_t* q = cache_;
    const std::int32_t n = length_;
    std::int32_t k = n;
    std::int64_t steps = 0;
    do {
        // Four steps at once while both sides agree throughout them; reads
        // past the block end see the copied start, exactly as the single
        // steps would after wrapping.
        while (k >= 3 * kCompareStep && i1 <= n + 4 && i2 <= n + 4 &&
               Steps::FourStepsAgree(b + i1, b + i2, q + i1, q + i2)) {
            i1 += 4 * kCompareStep;
            i2 += 4 * kCompareStep;
            if (i1 >= n) i1 -= n;
            if (i2 >= n) i2 -= n;
            k -= 4 * kCompareStep;
            steps += 4;
        }
        if (!detail::SameWord(b + i1, b + i2, kCompareStep) ||
            !detail::SameWord(q + i1, q + i2, kCompareStep)) {
            for (int t = 0; t < kCompareStep; ++t) {
                if (b[i1 + t] != b[i2 + t]) {
                    workDone_ += steps;
                    return b[i1 + t] > b[i2 + t];
                }
                if (q[i1 + t] != q[i2 + t]) {
                    workDone_ += steps;
                    return q[i1 + t] > q[i2 + t];
                }
            }
        }
        i1 += kCompareStep;
        i2 += kCompareStep;
        if (i1 >= n) i1 -= n;
        if (i2 >= n) i2 -= n;
        k -= kCompareStep;
        ++steps;
    } while (k >= 0);
    workDone_ += steps;
    return false;
}

// Shell sort of a range of rotations that agree on their first `depth` bytes;
// block_sort_shell_plain.cpp and its SSE2 twin instantiate it.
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
