#include "codec/stream/huffman_decode.h"

#include <algorithm>
#include <iterator>

namespace norix::codec {

namespace {

void FillFastLookup(HuffmanDecodeTable& table) {
    std::fill(std::begin(table.fast), std::end(table.fast), std::uint16_t{0});
    const int lastLength = std::min(table.maxLength, kFastLookupBits);
    for (int length = table.minLength; length <= lastLength; ++length) {
        // Values whose shorter prefixes all exceeded their limits: since each
        // limit is at least twice the previous plus one, they start right
        // after twice the previous limit.
        const std::int64_t first = length == table.minLength ? 0 : 2 * (std::int64_t{table.limit[length - 1]} + 1);
        const std::int64_t last = std::min<std::int64_t>(table.limit[length], (std::int64_t{1} << length) - 1);
        const int spread = kFastLookupBits - length;
        for (std::int64_t value = first; value <= last; ++value) {
            const std::int64_t index = value - table.base[length];
            const std::uint16_t entry = static_cast<std::uint16_t>(
                (length << 9) | ((index < 0 || index >= table.alphabetSize) ? kInvalidCode
                                                                             : table.permutation[index]));
            std::fill_n(table.fast + (value << spread), std::size_t{1} << spread, entry);
        }
    }
}

}  // namespace

void BuildHuffmanDecodeTable(HuffmanDecodeTable& table, const std::uint8_t* lengths, int alphabetSize) {
    constexpr int kMaxLength = format::kMaxCodeLength;
    table.alphabetSize = alphabetSize;
    table.minLength = kMaxLength;
    table.maxLength = 1;
    int countOfLength[kMaxLength + 2] = {};
    for (int symbol = 0; symbol < alphabetSize; ++symbol) {
        table.minLength = std::min<int>(table.minLength, lengths[symbol]);
        table.maxLength = std::max<int>(table.maxLength, lengths[symbol]);
        ++countOfLength[lengths[symbol]];
    }

    int position = 0;
    for (int length = table.minLength; length <= table.maxLength; ++length)
        for (int symbol = 0; symbol < alphabetSize; ++symbol)
            if (lengths[symbol] == length) table.permutation[position++] = static_cast<std::uint16_t>(symbol);

    // Walk the canonical code space: `next` is the first code of `length`,
    // `shorter` the number of symbols with shorter codes.
    std::int32_t next = 0;
    std::int32_t shorter = 0;
    for (int length = 0; length <= kMaxLength; ++length) {
        table.limit[length] = -1;
        table.base[length] = 0;
    }
    for (int length = table.minLength; length <= table.maxLength; ++length) {
        table.base[length] = next - shorter;
        next += countOfLength[length];
        table.limit[length] = next - 1;
        shorter += countOfLength[length];
        next <<= 1;
    }
    FillFastLookup(table);
}

}  // namespace norix::codec
