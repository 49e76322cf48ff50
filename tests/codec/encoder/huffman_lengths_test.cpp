// Code lengths: a complete prefix code within the length limit, also for
// frequencies that would make a deeper tree.
#include <gtest/gtest.h>

#include <vector>

#include "codec/stream/encoder_entropy.h"

namespace norix::testing {
namespace {

using namespace norix::codec;

// Sum of 2^-length over all symbols, scaled by 2^limit.
std::uint64_t KraftSum(const std::vector<unsigned char>& lengths, int limit) {
    // Lengths must not exceed limit, or the shift count goes negative. With limit 3, lengths 1, 2,
    // 2 give 4 + 2 + 2 = 8 = 2^3, a complete code.
    std::uint64_t sum = 0;
    for (unsigned char l : lengths) sum += std::uint64_t{1} << (limit - l);
    return sum;
}

TEST(CodeLengths, CompleteCodeWithinTheLimit) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> frequency;
        int maxLength;
    };
    // Each merge of the two lightest nodes yields one that is merged again at once, so the tree is
    // a chain: 40 symbols reach depth 39.
    std::vector<std::uint32_t> fibonacci(40);  // would need 39 bits unlimited
    fibonacci[0] = fibonacci[1] = 1;
    for (std::size_t i = 2; i < fibonacci.size(); ++i) fibonacci[i] = fibonacci[i - 1] + fibonacci[i - 2];
    const Case cases[] = {
        {"uniform", std::vector<std::uint32_t>(258, 100), 20},
        {"with zero frequencies", {0, 0, 5000, 0, 1, 0, 0, 7}, 20},
        {"fibonacci, limit 20", fibonacci, 20},
        {"fibonacci, limit 17", fibonacci, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> lengths(c.frequency.size());
        BuildCodeLengths(lengths.data(), c.frequency.data(), static_cast<int>(c.frequency.size()),
                         c.maxLength);
        for (unsigned char l : lengths) {
            // Symbols with frequency 0 get a code as well.
            EXPECT_GE(l, 1);
            EXPECT_LE(l, c.maxLength);
        }
        // A smaller sum would leave bit patterns unused; a larger one could not be a prefix code.
        EXPECT_EQ(KraftSum(lengths, c.maxLength), std::uint64_t{1} << c.maxLength);
    }
}

// The merges are 1 + 10 = 11, 10 + 11 = 21, 21 + 500 = 521 and 521 + 1000. That puts 1000 at depth
// 1, 500 at 2, one of the tens at 3, and the other ten with the 1 at 4.
TEST(CodeLengths, MoreFrequentSymbolsGetShorterCodes) {
    const std::vector<std::uint32_t> frequency = {1000, 10, 500, 10, 1};
    std::vector<unsigned char> lengths(frequency.size());
    BuildCodeLengths(lengths.data(), frequency.data(), 5, 20);
    EXPECT_EQ(lengths[0], 1);
    EXPECT_EQ(lengths[2], 2);
    EXPECT_EQ(lengths[4], 4);
    EXPECT_EQ(lengths[1] + lengths[3], 7);  // one of the tied pair goes deeper
}

// Codes count upwards within a length: symbols 1, 3 and 4 take 00, 01 and 10. Going to 3 bits adds
// one and shifts left, so symbol 0 gets (10 + 1) << 1 = 110 and symbol 2 gets 111.
TEST(CanonicalCodes, ShorterFirstThenBySymbol) {
    const unsigned char lengths[] = {3, 2, 3, 2, 2};
    std::uint32_t code[5];
    AssignCanonicalCodes(lengths, 5, code);
    EXPECT_EQ(code[1], 0b00u);
    EXPECT_EQ(code[3], 0b01u);
    EXPECT_EQ(code[4], 0b10u);
    EXPECT_EQ(code[0], 0b110u);
    EXPECT_EQ(code[2], 0b111u);
}

}  // namespace
}  // namespace norix::testing
