// The block sorter: one sort pass and its work budget, the rotation compare
// and the shell sort, written once over the compare steps they use (the plain
// steps here, the SSE2 twin in block_sort_shell_sse2.cpp). Internal to the
// block sort.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec/stream/block_sort.h"
#include "bytes/byte_order.h"
#include "codec/stream/simd_dispatch.h"

// The comparison sits in the innermost loop of the shell sort.
#if defined(__GNUC__)
#define NORIX_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define NORIX_ALWAYS_INLINE inline
#endif

namespace norix::codec::blocksort {

// Ranges of the shell sort up to this many rotations are sorted in local
// arrays. A speed choice only: the order and the work counted are those of
// the sort in place.
constexpr std::int32_t kShellKeyedMaxCount = 64;

namespace detail {

// Whole zero bytes above the highest set bit of x (x not 0).
inline int LeadingZeroBytes(std::uint64_t x) {
#if defined(__GNUC__)
    return __builtin_clzll(x) >> 3;
#else
    int n = 0;
    while ((x >> 56) == 0) {
        x <<= 8;
        ++n;
    }
    return n;
#endif
}

inline void Prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// One compare step: positions 0 .. 3 of two rotations, the byte and then
// the cached rank at each. 1 when the first difference makes the first
// rotation greater, -1 when smaller, 0 when the step agrees throughout.
inline int StepDecides(const unsigned char* b1, const unsigned char* b2, const std::uint16_t* q1,
                       const std::uint16_t* q2) {
    static_assert(kCompareStep == 4, "a step is four bytes and four ranks");
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The first differing byte and rank from the lowest set bits of the
    // differences; at equal positions the byte comes first.
    std::uint32_t x1, x2;
    std::uint64_t y1, y2;
    std::memcpy(&x1, b1, 4);
    std::memcpy(&x2, b2, 4);
    std::memcpy(&y1, q1, 8);
    std::memcpy(&y2, q2, 8);
    const std::uint32_t bytes = x1 ^ x2;
    const std::uint64_t ranks = y1 ^ y2;
    if ((bytes | ranks) == 0) return 0;
    const int byteAt = bytes != 0 ? __builtin_ctz(bytes) >> 3 : kCompareStep;
    const int rankAt = ranks != 0 ? __builtin_ctzll(ranks) >> 4 : kCompareStep;
    if (byteAt <= rankAt) return b1[byteAt] > b2[byteAt] ? 1 : -1;
    return q1[rankAt] > q2[rankAt] ? 1 : -1;
#else
    for (int t = 0; t < kCompareStep; ++t) {
        if (b1[t] != b2[t]) return b1[t] > b2[t] ? 1 : -1;
        if (q1[t] != q2[t]) return q1[t] > q2[t] ? 1 : -1;
    }
    return 0;
#endif
}

// What a rotation compare looks at first, in its order, as two words compared
// high then low: the plain prefix (six bytes), then of the first compare step
// the byte and rank at the first three positions and the byte at the fourth.
// Where two keys differ the compare is decided before its first step ends, so
// it counts no work; only equal keys need the full compare.
struct LeadingKey {
    std::uint64_t high;  // bytes 0 .. 6, then the rank at 6's high byte
    std::uint64_t low;   // the rank at 6's low byte, byte 7, rank 7, byte 8, rank 8, byte 9

    bool operator==(const LeadingKey& o) const { return high == o.high && low == o.low; }
    bool operator!=(const LeadingKey& o) const { return !(*this == o); }
    bool operator<(const LeadingKey& o) const { return o > *this; }
    bool operator>(const LeadingKey& o) const {
#if defined(__SIZEOF_INT128__)
        return (static_cast<unsigned __int128>(high) << 64 | low) >
               (static_cast<unsigned __int128>(o.high) << 64 | o.low);
#else
        return high != o.high ? high > o.high : low > o.low;
#endif
    }
};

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

// Where no two leading keys are equal, every compare of the shell sort ends
// within its first step: it counts no work, and the order is that of the
// keys. Each rotation's place is then the number of keys below its own,
// counted without a branch per compare; two equal keys show as one place
// given twice, and the caller falls back to the shell sort.
NORIX_ALWAYS_INLINE bool PlaceByDistinctKeys(std::int32_t* out, const std::int32_t* p, const LeadingKey* key,
                                             std::int32_t count) {
    static_assert(kShellKeyedMaxCount <= 64, "the places taken are one 64-bit mask");
    std::uint8_t place[kShellKeyedMaxCount];
    std::uint64_t taken = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t below = 0;
        for (std::int32_t j = 0; j < count; ++j) below += key[j] < key[i] ? 1 : 0;
        const std::uint64_t bit = std::uint64_t{1} << below;
        if ((taken & bit) != 0) return false;
        place[i] = static_cast<std::uint8_t>(below);
        taken |= bit;
    }
    for (std::int32_t i = 0; i < count; ++i) out[place[i]] = p[i];
    return true;
}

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
    std::int64_t WorkDone() const { return workDone_; }

private:
    void PrepareOvershoot();
    void BucketSortPass();
    void OrderBigBuckets(std::int32_t* order) const;
    void SortEqualPairBucket(std::int32_t s);
    void RefreshCache(std::int32_t s);
    void SpreadToPredecessors(std::int32_t s, const bool* bigDone);
    void Quicksort(std::int32_t lo, std::int32_t hi, std::int32_t depth);
    std::int32_t SharedColumns(std::int32_t lo, std::int32_t hi, std::int32_t depth) const;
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
    // The shell sort of `count` rotation starts at `p`; with kKeyed, key[i]
    // holds LeadingKey(p[i] + depth) and moves with p[i].
    template <class Steps, bool kKeyed>
    NORIX_ALWAYS_INLINE void ShellSortOver(std::int32_t* p, detail::LeadingKey* key, std::int32_t count,
                                           std::int32_t depth);
    // The rotation compare after the plain prefix: i1 and i2 are the starts
    // plus kComparePlainPrefix, and the prefixes agree.
    template <class Steps>
    bool SuffixGreater(std::int32_t i1, std::int32_t i2);
    std::uint64_t PlainPrefix(std::int32_t i) const {
        static_assert(kComparePlainPrefix == 6, "the prefix is compared as the top 6 of 8 bytes");
        return LoadBigEndian64(block_ + i) >> 16;
    }
    detail::LeadingKey LeadingKeyAt(std::int32_t i) const;

    std::int32_t Predecessor(std::int32_t p) const { return p == 0 ? length_ - 1 : p - 1; }
    std::int32_t BucketStart(std::int32_t bucket) const {
        return static_cast<std::int32_t>(buckets_[bucket]);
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
// The prefix is settled by the caller (see ShellSortOver), which keeps this
// loop out of the shell sort's own. Each step settles four positions, byte
// then rank at each; where a step agrees, four steps at once are tried. The
// result and the work counted are those of the comparison position by
// position.
template <class Steps>
bool BlockSorter::SuffixGreater(std::int32_t i1, std::int32_t i2) {
    const unsigned char* b = block_;
    const std::uint16_t* q = cache_;
    const std::int32_t n = length_;
    std::int32_t k = n;
    std::int64_t steps = 0;
    do {
        for (;;) {
            const int decided = detail::StepDecides(b + i1, b + i2, q + i1, q + i2);
            if (decided != 0) {
                workDone_ += steps;
                return decided > 0;
            }
            // Four steps at once while both sides agree throughout them; reads
            // past the block end see the copied start, exactly as the single
            // steps would after wrapping.
            if (!(k >= 3 * kCompareStep && i1 <= n + 4 && i2 <= n + 4 &&
                  Steps::FourStepsAgree(b + i1, b + i2, q + i1, q + i2)))
                break;
            i1 += 4 * kCompareStep;
            i2 += 4 * kCompareStep;
            if (i1 >= n) i1 -= n;
            if (i2 >= n) i2 -= n;
            k -= 4 * kCompareStep;
            steps += 4;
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
// block_sort_shell_plain.cpp and its SSE2 twin instantiate it. A short range
// (every range the quicksort hands over) is sorted in local arrays with the
// leading key of each rotation beside it, so most comparisons touch neither
// the block, the cache nor the position array; the comparisons, their order
// and the work counted are the same either way.
template <class Steps>
NORIX_ALWAYS_INLINE void BlockSorter::ShellSortWith(std::int32_t lo, std::int32_t hi, std::int32_t depth) {
    const std::int32_t count = hi - lo + 1;
    if (count < 2) return;
    std::int32_t* const pos = position_ + lo;
    if (count > kShellKeyedMaxCount) {
        ShellSortOver<Steps, false>(pos, nullptr, count, depth);
        return;
    }
    std::int32_t p[kShellKeyedMaxCount];
    detail::LeadingKey key[kShellKeyedMaxCount];
    for (std::int32_t t = 0; t < count; ++t) {
        p[t] = pos[t];
        // The ranks in the key: asked for all at once, their cache misses
        // overlap.
        detail::Prefetch(cache_ + p[t] + depth + kComparePlainPrefix);
    }
    for (std::int32_t t = 0; t < count; ++t) key[t] = LeadingKeyAt(p[t] + depth);
    if (detail::PlaceByDistinctKeys(pos, p, key, count)) return;
    ShellSortOver<Steps, true>(p, key, count, depth);
    for (std::int32_t t = 0; t < count; ++t) pos[t] = p[t];
}

// Reads up to 9 positions past i: within the 20 copied after the block for
// every start and depth the sort hands here (depth at most 11).
inline detail::LeadingKey BlockSorter::LeadingKeyAt(std::int32_t i) const {
    static_assert(kComparePlainPrefix == 6 && kCompareStep == 4, "the key's layout follows the compare");
    const unsigned char* b = block_ + i;
    const std::uint16_t* q = cache_ + i + kComparePlainPrefix;
    const std::uint64_t bytes = LoadBigEndian64(b);  // positions 0 .. 7
    return {(bytes & ~std::uint64_t{0xFF}) | std::uint64_t{q[0]} >> 8,
            std::uint64_t{q[0] & 0xFFu} << 56 | std::uint64_t{b[7]} << 48 | std::uint64_t{q[1]} << 32 |
                std::uint64_t{b[8]} << 24 | std::uint64_t{q[2]} << 8 | b[9]};
}

template <class Steps, bool kKeyed>
NORIX_ALWAYS_INLINE void BlockSorter::ShellSortOver(std::int32_t* p, detail::LeadingKey* key, std::int32_t count,
                                                    std::int32_t depth) {
    int hp = 0;
    while (kShellIncrements[hp] < count) ++hp;
    for (--hp; hp >= 0; --hp) {
        const std::int32_t h = kShellIncrements[hp];
        std::int32_t i = h;
        for (;;) {
            // Three insertions between budget checks.
            for (int copy = 0; copy < 3; ++copy) {
                if (i >= count) goto nextIncrement;
                const std::int32_t v = p[i];
                detail::LeadingKey vKey{};
                std::uint64_t vPrefix = 0;
                if (kKeyed) {
                    vKey = key[i];
                } else {
                    vPrefix = PlainPrefix(v + depth);
                }
                std::int32_t j = i;
                while (j >= h) {
                    // Is the rotation at p[j - h] greater than v's? Bytes
                    // first, then the cached ranks (SuffixGreater).
                    const std::int32_t u = p[j - h];
                    bool greater;
                    detail::LeadingKey uKey{};
                    if (kKeyed) {
                        uKey = key[j - h];
                        greater = uKey != vKey ? uKey > vKey
                                               : SuffixGreater<Steps>(u + depth + kComparePlainPrefix,
                                                                      v + depth + kComparePlainPrefix);
                    } else {
                        const std::uint64_t uPrefix = PlainPrefix(u + depth);
                        greater = uPrefix != vPrefix ? uPrefix > vPrefix
                                                     : SuffixGreater<Steps>(u + depth + kComparePlainPrefix,
                                                                            v + depth + kComparePlainPrefix);
                    }
                    if (!greater) break;
                    p[j] = u;
                    if (kKeyed) key[j] = uKey;
                    j -= h;
                }
                p[j] = v;
                if (kKeyed) key[j] = vKey;
                ++i;
            }
            if (OverBudget()) return;
        }
    nextIncrement:;
    }
}

}  // namespace norix::codec::blocksort
