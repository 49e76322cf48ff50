// The decoding tables of one coding table against a decoder that knows only
// the canonical codes: every index of the direct lookup and of the run
// lookup, and DecodeSymbol over a spread of 20-bit windows, must give what
// reading the codes one at a time gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "codec/stream/huffman_decode.h"

namespace norix::testing {
namespace {

using namespace norix::codec;

struct Code {
    int length = 0;
    std::uint32_t value = 0;
};

// Canonical codes: by length, then by symbol number, counting up.
std::vector<Code> CanonicalCodes(const std::vector<std::uint8_t>& lengths) {
    std::vector<Code> codes(lengths.size());
    std::uint32_t next = 0;
    for (int length = 1; length <= format::kMaxCodeLength; ++length) {
        for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
            if (lengths[symbol] == length) codes[symbol] = {length, next++};
        }
        next <<= 1;
    }
    return codes;
}

// The symbol whose code starts `window` (kPeekBits bits, MSB first), or
// {kMaxCodeLength, -1} when none does.
DecodedSymbol ReferenceDecode(const std::vector<Code>& codes, std::uint32_t window) {
    for (int length = 1; length <= format::kMaxCodeLength; ++length) {
        const std::uint32_t prefix = window >> (kPeekBits - length);
        for (std::size_t symbol = 0; symbol < codes.size(); ++symbol) {
            if (codes[symbol].length == length && codes[symbol].value == prefix) return {length, static_cast<int>(symbol)};
        }
    }
    return {format::kMaxCodeLength, -1};
}

// What the run lookup documents for `index`: run digits (at most
// kRunLookupDigits) and then one other symbol, each code wholly among the
// index bits; none of it when the first code is not.
std::uint32_t ReferenceRunEntry(const std::vector<Code>& codes, std::uint32_t index) {
    using namespace run_lookup;
    const int endOfBlock = static_cast<int>(codes.size()) - 1;
    int used = 0, digits = 0, symbols = 0;
    std::uint32_t runLength = 0, fields = 0;
    for (;;) {
        const std::uint32_t window = ((index << used) & ((1u << kRunLookupBits) - 1)) << (kPeekBits - kRunLookupBits);
        const DecodedSymbol decoded = ReferenceDecode(codes, window);
        if (decoded.symbol < 0 || decoded.length > kRunLookupBits - used) break;
        if (decoded.symbol <= format::kRunB && digits == kRunLookupDigits) break;
        used += decoded.length;
        ++symbols;
        if (decoded.symbol <= format::kRunB) {
            runLength += static_cast<std::uint32_t>(decoded.symbol + 1) << digits++;
            continue;
        }
        fields = decoded.symbol == endOfBlock
                     ? kEndOfBlock
                     : (1u << kListSymbolShift) | static_cast<std::uint32_t>(decoded.symbol - 1) << kPositionShift;
        break;
    }
    if (symbols == 0) return 0;
    return static_cast<std::uint32_t>(used) | static_cast<std::uint32_t>(digits) << kDigitsShift | fields |
           runLength << kRunLengthShift | static_cast<std::uint32_t>(symbols) << kSymbolsShift;
}

// Huffman code lengths for the weights (all from 1 on).
std::vector<std::uint8_t> HuffmanLengths(const std::vector<std::uint32_t>& weights) {
    struct Node {
        std::uint64_t weight;
        int id;
        bool operator>(const Node& other) const { return weight > other.weight; }
    };
    std::vector<int> parent(2 * weights.size(), -1);
    std::priority_queue<Node, std::vector<Node>, std::greater<Node>> queue;
    for (std::size_t i = 0; i < weights.size(); ++i) queue.push({weights[i], static_cast<int>(i)});
    int nextId = static_cast<int>(weights.size());
    while (queue.size() > 1) {
        const Node a = queue.top();
        queue.pop();
        const Node b = queue.top();
        queue.pop();
        parent[a.id] = parent[b.id] = nextId;
        queue.push({a.weight + b.weight, nextId++});
    }
    std::vector<std::uint8_t> lengths(weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i) {
        int depth = 0;
        for (int node = static_cast<int>(i); parent[node] >= 0; node = parent[node]) ++depth;
        lengths[i] = static_cast<std::uint8_t>(depth);
    }
    return lengths;
}

// Weights falling off geometrically from the front: text-like when the
// digits come first and heavy, binary-like over the whole alphabet.
std::vector<std::uint32_t> FallingWeights(int count, double ratio, std::uint32_t seed) {
    std::vector<std::uint32_t> weights(count);
    double weight = 1e6;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        weights[i] = 1 + static_cast<std::uint32_t>(weight * (0.5 + (seed >> 16) % 1000 / 1000.0));
        weight *= ratio;
    }
    return weights;
}

struct TableCase {
    std::string name;
    std::vector<std::uint8_t> lengths;
};

std::vector<TableCase> Cases() {
    std::vector<TableCase> cases;
    cases.push_back({"text-like", HuffmanLengths(FallingWeights(40, 0.8, 1))});
    cases.push_back({"binary-like", HuffmanLengths(FallingWeights(format::kMaxAlphabetSize, 0.97, 2))});
    // Codes of every length from 1 to 20: the direct lookup hands on those
    // past its index bits.
    std::vector<std::uint8_t> ladder;
    for (int length = 1; length <= format::kMaxCodeLength; ++length) ladder.push_back(static_cast<std::uint8_t>(length));
    ladder.push_back(format::kMaxCodeLength);
    cases.push_back({"every length", ladder});
    // Digits with long codes and list positions with short ones.
    std::vector<std::uint32_t> weights = FallingWeights(60, 0.85, 4);
    std::swap(weights[0], weights[58]);
    std::swap(weights[1], weights[59]);
    cases.push_back({"long digits", HuffmanLengths(weights)});
    // An incomplete code: 9-bit values past the last symbol name nothing.
    cases.push_back({"incomplete", std::vector<std::uint8_t>(format::kMaxAlphabetSize, 9)});
    cases.push_back({"smallest alphabet", {1, 2, 2}});
    return cases;
}

TEST(HuffmanDecodeTable, LookupsMatchTheCanonicalCodes) {
    for (const TableCase& test : Cases()) {
        SCOPED_TRACE(test.name);
        ASSERT_LE(*std::max_element(test.lengths.begin(), test.lengths.end()), format::kMaxCodeLength);
        const std::vector<Code> codes = CanonicalCodes(test.lengths);
        HuffmanDecodeTable table;
        BuildHuffmanDecodeTable(table, test.lengths.data(), static_cast<int>(test.lengths.size()));

        for (std::uint32_t index = 0; index < (1u << kFastLookupBits); ++index) {
            const DecodedSymbol expected = ReferenceDecode(codes, index << (kPeekBits - kFastLookupBits));
            const std::uint16_t want = expected.symbol >= 0 && expected.length <= kFastLookupBits
                                           ? static_cast<std::uint16_t>(expected.length << 9 | expected.symbol)
                                           : 0;
            ASSERT_EQ(table.fast[index], want) << "direct lookup at " << index;
        }
        for (std::uint32_t index = 0; index < (1u << kRunLookupBits); ++index)
            ASSERT_EQ(table.runs[index], ReferenceRunEntry(codes, index)) << "run lookup at " << index;

        std::uint32_t seed = 7;
        for (std::uint32_t high = 0; high < (1u << 12); ++high) {
            seed = seed * 1103515245u + 12345u;
            const std::uint32_t window = high << (kPeekBits - 12) | (seed >> 8) % (1u << (kPeekBits - 12));
            const DecodedSymbol expected = ReferenceDecode(codes, window);
            const DecodedSymbol decoded = DecodeSymbol(table, window);
            ASSERT_EQ(decoded.symbol, expected.symbol) << "window " << window;
            if (expected.symbol >= 0) {
                ASSERT_EQ(decoded.length, expected.length) << "window " << window;
            }
        }
    }
}

}  // namespace
}  // namespace norix::testing
