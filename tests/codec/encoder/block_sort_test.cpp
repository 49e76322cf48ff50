// The block sort against the definition of its result: every rotation in
// order, for the shapes of block that take its different paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "codec/stream/block_sort.h"
#include "tests/codec/encoder/encoder_test_helpers.h"

namespace norix::testing {
namespace {

using namespace norix::codec;

struct SortRun {
    Bytes block;  // as sorted (randomised if it was)
    std::vector<std::uint32_t> position;
    std::vector<std::uint32_t> buckets;
    BlockSortResult result;
};

constexpr std::uint32_t kUntouched = 0xDEADBEEF;

SortRun Sort(const Bytes& input, int stackCapacity = blocksort::kQuicksortStackCapacity,
             int workFactor = 30) {
    const auto n = static_cast<std::uint32_t>(input.size());
    SortRun run;
    run.block = input;
    run.block.resize(n + 20);
    std::vector<std::uint16_t> cache(n + 20);
    run.position.assign(n, 0);
    run.buckets.assign(65537, kUntouched);
    std::vector<QuicksortFrame> stack(static_cast<std::size_t>(stackCapacity));
    bool used[256] = {};
    for (std::uint8_t b : input) used[b] = true;
    const BlockSortArrays arrays{run.block.data(),   cache.data(), run.position.data(),
                                 run.buckets.data(), stack.data(), stackCapacity};
    run.result = SortBlock(arrays, n, workFactor, used);
    run.block.resize(n);
    for (int v = 0; v < 256; ++v) {
        const bool present = std::find(run.block.begin(), run.block.end(), v) != run.block.end();
        EXPECT_EQ(used[v], present) << "used map disagrees for " << v;
    }
    return run;
}

// Rotation a compared with rotation b over a full turn.
int CompareRotations(const Bytes& block, std::uint32_t a, std::uint32_t b) {
    const std::size_t n = block.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint8_t x = block[(a + k) % n], y = block[(b + k) % n];
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

void ExpectSortedRotations(const SortRun& run) {
    std::vector<std::uint32_t> seen(run.position);
    std::sort(seen.begin(), seen.end());
    std::vector<std::uint32_t> all(run.block.size());
    std::iota(all.begin(), all.end(), 0u);
    ASSERT_EQ(seen, all) << "not a permutation";
    for (std::size_t i = 1; i < run.position.size(); ++i)
        ASSERT_LE(CompareRotations(run.block, run.position[i - 1], run.position[i]), 0) << "row " << i;
    ASSERT_EQ(run.position.at(run.result.origin), 0u);
}

TEST(BlockSort, OrdersEveryRotation) {
    struct Case {
        const char* name;
        Bytes block;
        bool randomised;
    };
    const Case cases[] = {
        {"one byte", {'q'}, false},
        {"shorter than the copied start", {'b', 'a', 'b'}, false},
        {"random bytes", RandomBytes(9000, 1, 256), false},
        {"few distinct bytes", RandomBytes(30000, 2, 3), false},
        {"text", TextLike(40000, 3), false},
        {"one value throughout", Bytes(6000, 0xFB), false},
        {"short pattern, shell sort only", Repeat("ab", 4000), true},
        {"short pattern, bucket sort", Repeat("abc", 20000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SortRun run = Sort(c.block);
        EXPECT_EQ(run.result.randomised, c.randomised);
        ExpectSortedRotations(run);
    }
}

// Up to 4000 bytes the shell sort works alone and the bucket table stays
// unused; from 4001 bytes on the bucket sort fills it.
TEST(BlockSort, BucketSortStartsAbove4000Bytes) {
    const SortRun shellOnly = Sort(RandomBytes(4000, 4, 256));
    ExpectSortedRotations(shellOnly);
    EXPECT_TRUE(std::all_of(shellOnly.buckets.begin(), shellOnly.buckets.end(),
                            [](std::uint32_t e) { return e == kUntouched; }));

    const SortRun bucketed = Sort(RandomBytes(4001, 4, 256));
    ExpectSortedRotations(bucketed);
    EXPECT_EQ(bucketed.buckets[65536], 4001u);
}

// With too small a stack the quicksort sorts the ranges it cannot push at
// once: the order must still be right.
TEST(BlockSort, StackFallbackKeepsTheOrder) {
    const Bytes block = RandomBytes(50000, 5, 4);
    const SortRun small = Sort(block, 3);
    ExpectSortedRotations(small);
    EXPECT_EQ(small.position, Sort(block).position);
}

TEST(BlockSort, WorkFactorBoundsTheFirstAttempt) {
    const Bytes block = Repeat("abcdefgh", 30000);
    EXPECT_TRUE(Sort(block, blocksort::kQuicksortStackCapacity, 1).result.randomised);
    EXPECT_TRUE(Sort(block, blocksort::kQuicksortStackCapacity, 250).result.randomised);
    const Bytes text = TextLike(30000, 6);
    EXPECT_FALSE(Sort(text, blocksort::kQuicksortStackCapacity, 1).result.randomised);
}

// Blocks joined end to end.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The work the first attempt counts decides whether a block is randomised,
// so every way of sorting faster must count exactly the work of the plain
// sort, compare by compare: these totals are the plain sort's. The blocks take
// the shell sort alone, short ranges with ties on their leading bytes, long
// ranges past the quicksort's depth limit and columns every entry shares.
TEST(BlockSort, FirstAttemptCountsTheWorkOfThePlainSort) {
    struct Case {
        const char* name;
        Bytes block;
        std::int64_t work;
    };
    const Case cases[] = {
        {"shell sort only, text", TextLike(4000, 43), 95},
        {"shell sort only, text then its start again", Join({TextLike(3000, 27), TextLike(900, 27)}), 133544},
        {"shell sort only, text then a phrase repeated", Join({TextLike(3400, 27), Repeat("xyzzy plugh ", 500)}), 154538},
        {"text", TextLike(60000, 41), 35},
        {"text twice", Join({TextLike(20000, 21), TextLike(20000, 21)}), 103242},
        {"text then a sentence repeated", Join({TextLike(30000, 24), Repeat("the cat sat on the mat. ", 1000)}), 12145},
        {"text three times", Join({TextLike(20000, 31), TextLike(20000, 31), TextLike(20000, 31)}), 499058},
        {"binary twice, a byte changed", Join({BinaryLike(15000, 23), Bytes{7}, BinaryLike(15000, 23)}), 50512},
        {"binary then a pattern repeated", Join({BinaryLike(50000, 30), Repeat("0123456789abcdef", 2000)}), 99391},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SortRun run = Sort(c.block, blocksort::kQuicksortStackCapacity, 250);
        EXPECT_FALSE(run.result.randomised);
        EXPECT_EQ(run.result.firstAttemptWork, c.work);
    }
}

// The first attempt gives up once its comparisons have cost more than the
// work factor times the block length less one, and the output depends on that
// choice: the work each comparison counts is part of the format's contract.
// These blocks cost just over (w - 1) and at most w units per byte.
TEST(BlockSort, FirstAttemptCountsItsWorkExactly) {
    const auto join = Join;
    struct Case {
        const char* name;
        Bytes block;
        int workFactor;  // the smallest that lets the first attempt finish
    };
    const Case cases[] = {
        {"shell sort only, text then a phrase repeated",
         join({TextLike(3400, 27), Repeat("xyzzy plugh ", 500)}), 40},
        {"shell sort only, text then its start again", join({TextLike(3000, 27), TextLike(900, 27)}), 35},
        {"text twice", join({TextLike(20000, 21), TextLike(20000, 21)}), 3},
        {"text three times", join({TextLike(20000, 31), TextLike(20000, 31), TextLike(20000, 31)}), 9},
        {"binary twice", join({BinaryLike(15000, 23), BinaryLike(15000, 23)}), 4},
        {"text then a sentence repeated", join({TextLike(30000, 24), Repeat("the cat sat on the mat. ", 3000)}),
         6},
        {"binary then a pattern repeated", join({BinaryLike(50000, 30), Repeat("0123456789abcdef", 20000)}),
         234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Sort(c.block, blocksort::kQuicksortStackCapacity, c.workFactor - 1).result.randomised);
        EXPECT_FALSE(Sort(c.block, blocksort::kQuicksortStackCapacity, c.workFactor).result.randomised);
    }
}

}  // namespace
}  // namespace norix::testing
