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

// The entry of the run lookup at `index`: the codes that lie wholly among its
// index bits, with the single-symbol lookup: run digits while there are fewer
// than kRunLookupDigits, then one more symbol if it fits.
std::uint32_t RunLookupEntry(const HuffmanDecodeTable& table, std::uint32_t index) {
    using namespace run_lookup;
    const int endOfBlock = table.alphabetSize - 1;
    int used = 0;
    int digits = 0;
    std::uint32_t runLength = 0;
    std::uint32_t after = 0;  // the fields of the symbol after the digits
    int symbols = 0;
    for (;;) {
        const std::uint32_t window = (index << used) & ((1u << kRunLookupBits) - 1);
        const std::uint16_t entry = table.fast[window << (kFastLookupBits - kRunLookupBits)];
        const int length = (entry >> 9) & 31;
        if (entry == 0 || (entry & kInvalidCode) || length > kRunLookupBits - used) break;
        const int symbol = entry & 511;
        if (symbol <= format::kRunB) {
            if (digits == kRunLookupDigits) break;
            runLength += static_cast<std::uint32_t>(symbol + 1) << digits;
            ++digits;
        } else {
            after = symbol == endOfBlock ? kEndOfBlock
                                         : (1u << kListSymbolShift) | static_cast<std::uint32_t>(symbol - 1) << kPositionShift;
        }
        used += length;
        ++symbols;
        if (after != 0) break;
    }
    if (symbols == 0) return 0;
    return static_cast<std::uint32_t>(used) | static_cast<std::uint32_t>(digits) << kDigitsShift | after |
           runLength << kRunLengthShift | static_cast<std::uint32_t>(symbols) << kSymbolsShift;
}

// An entry that ends with a list position or the end of the block looks at
// no bit after its codes: every index that starts with those bits has the
// same entry, and they take it at once. Only entries that end with run
// digits, or settle nothing, are worked out index by index. Each range starts
// where the loop stands: an earlier index that starts with the same bits
// would have taken the whole range already.
void FillRunLookup(HuffmanDecodeTable& table) {
    static_assert(kRunLookupBits <= kFastLookupBits);
    static_assert(((2u << kRunLookupDigits) - 2) <= run_lookup::kRunLengthMask);
    static_assert(kRunLookupDigits <= run_lookup::kDigitsMask && kRunLookupSymbols <= run_lookup::kSymbolsMask &&
                  kRunLookupBits <= run_lookup::kBitsMask);
    using namespace run_lookup;
    std::uint32_t index = 0;
    while (index < (1u << kRunLookupBits)) {
        const std::uint32_t entry = RunLookupEntry(table, index);
        const bool endsWithSymbol = (entry & (1u << kListSymbolShift | kEndOfBlock)) != 0;
        const std::uint32_t spread = endsWithSymbol ? 1u << (kRunLookupBits - (entry & kBitsMask)) : 1;
        std::fill_n(table.runs + index, spread, entry);
        index += spread;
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

    // Symbols by length, then by symbol number: one pass, each length's
    // symbols placed after those of the shorter lengths.
    int nextOfLength[kMaxLength + 2] = {};
    for (int length = table.minLength + 1; length <= table.maxLength; ++length)
        nextOfLength[length] = nextOfLength[length - 1] + countOfLength[length - 1];
    for (int symbol = 0; symbol < alphabetSize; ++symbol)
        table.permutation[nextOfLength[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);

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
    FillRunLookup(table);
}

}  // namespace norix::codec
