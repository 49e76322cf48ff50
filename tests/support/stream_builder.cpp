#include "tests/support/stream_builder.h"

#include <algorithm>
#include <numeric>

#include "codec/stream/crc.h"
#include "codec/stream/format_constants.h"
#include "codec/stream/randomisation.h"

namespace norix::testing {

namespace fmt = norix::codec::format;

void BitString::Put(std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) bits_.push_back(((value >> i) & 1) != 0);
}

void BitString::PutBytes(const Bytes& bytes) {
    for (std::uint8_t b : bytes) Put(b, 8);
}

Bytes BitString::Finish() const {
    Bytes out((bits_.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits_.size(); ++i)
        if (bits_[i]) out[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
    return out;
}

Bytes RunLengthEncode(const Bytes& data) {
    Bytes out;
    for (std::size_t i = 0; i < data.size();) {
        std::size_t run = 1;
        while (i + run < data.size() && data[i + run] == data[i] && run < 255) ++run;
        if (run >= 4) {
            out.insert(out.end(), 4, data[i]);
            out.push_back(static_cast<std::uint8_t>(run - 4));
        } else {
            out.insert(out.end(), run, data[i]);
        }
        i += run;
    }
    return out;
}

std::uint32_t BlockCrc(const Bytes& data) {
    std::uint32_t crc = norix::codec::kCrcStart;
    for (std::uint8_t b : data) crc = norix::codec::CrcUpdate(crc, b);
    return ~crc;
}

BlockSpec BlockOf(const Bytes& data, bool randomised) {
    BlockSpec block;
    block.blockBytes = RunLengthEncode(data);
    block.crc = BlockCrc(data);
    block.randomised = randomised;
    return block;
}

namespace {

// Sorted rotations: the last column and the row of the unrotated block.
void SortRotations(const Bytes& block, Bytes* lastColumn, std::uint32_t* origin) {
    const std::size_t n = block.size();
    std::vector<std::size_t> rows(n);
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t k = 0; k < n; ++k) {
            const std::uint8_t x = block[(a + k) % n];
            const std::uint8_t y = block[(b + k) % n];
            if (x != y) return x < y;
        }
        return false;
    });
    lastColumn->clear();
    for (std::size_t r = 0; r < n; ++r) {
        lastColumn->push_back(block[(rows[r] + n - 1) % n]);
        if (rows[r] == 0) *origin = static_cast<std::uint32_t>(r);
    }
}

void PutZeroRun(std::vector<int>& symbols, std::uint32_t run) {
    // Bijective base 2, least significant digit first.
    while (run > 0) {
        if (run & 1) {
            symbols.push_back(fmt::kRunA);
            run = (run - 1) / 2;
        } else {
            symbols.push_back(fmt::kRunB);
            run = (run - 2) / 2;
        }
    }
}

}  // namespace

std::vector<std::uint32_t> CanonicalCodes(const std::vector<int>& lengths) {
    std::vector<std::uint32_t> codes(lengths.size());
    std::uint32_t next = 0;
    for (int length = 1; length <= fmt::kMaxCodeLength; ++length) {
        for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol)
            if (lengths[symbol] == length) codes[symbol] = next++;
        next <<= 1;
    }
    return codes;
}

void PutCodeLengths(BitString& out, const std::vector<int>& lengths) {
    int current = lengths.front();
    out.Put(static_cast<std::uint32_t>(current), fmt::kStartLengthBits);
    for (const int length : lengths) {
        for (; current < length; ++current) out.Put(2, 2);  // 10: one longer
        for (; current > length; --current) out.Put(3, 2);  // 11: one shorter
        out.Put(0, 1);
    }
}

void WriteBlock(BitString& out, const BlockSpec& spec) {
    Bytes block = spec.blockBytes;
    if (spec.randomised) {
        norix::codec::RandomisationMask mask;
        mask.Reset();
        for (std::uint8_t& b : block) b ^= mask.Next();
    }
    Bytes last;
    std::uint32_t origin = 0;
    SortRotations(block, &last, &origin);

    bool used[256] = {};
    for (std::uint8_t b : block) used[b] = true;
    std::vector<std::uint8_t> mtf;
    for (int v = 0; v < 256; ++v)
        if (used[v]) mtf.push_back(static_cast<std::uint8_t>(v));
    const int alphabetSize = static_cast<int>(mtf.size()) + 2;

    std::vector<int> symbols;
    std::uint32_t run = 0;
    for (std::uint8_t b : last) {
        const auto at = std::find(mtf.begin(), mtf.end(), b);
        const int position = static_cast<int>(at - mtf.begin());
        if (position == 0) {
            ++run;
            continue;
        }
        PutZeroRun(symbols, run);
        run = 0;
        mtf.erase(at);
        mtf.insert(mtf.begin(), b);
        symbols.push_back(position + 1);
    }
    PutZeroRun(symbols, run);
    symbols.push_back(alphabetSize - 1);

    std::vector<int> lengths = spec.codeLengths;
    if (lengths.empty()) {
        int length = 1;
        while ((1 << length) < alphabetSize) ++length;
        lengths.assign(alphabetSize, length);
    }
    const std::vector<std::uint32_t> codes = CanonicalCodes(lengths);

    out.PutBytes(Bytes(std::begin(fmt::kBlockSignature), std::end(fmt::kBlockSignature)));
    out.Put(spec.crc, 32);
    out.Put(spec.randomised ? 1 : 0, 1);
    out.Put(spec.origin.value_or(origin), fmt::kOriginPointerBits);
    std::uint32_t rangeMap = 0;
    for (int r = 0; r < 16; ++r)
        for (int j = 0; j < 16; ++j)
            if (used[r * 16 + j]) rangeMap |= 0x8000u >> r;
    out.Put(rangeMap, 16);
    for (int r = 0; r < 16; ++r) {
        if ((rangeMap & (0x8000u >> r)) == 0) continue;
        std::uint32_t map = 0;
        for (int j = 0; j < 16; ++j)
            if (used[r * 16 + j]) map |= 0x8000u >> j;
        out.Put(map, 16);
    }
    const int groups = static_cast<int>((symbols.size() + fmt::kGroupSize - 1) / fmt::kGroupSize);
    out.Put(2, fmt::kTableCountBits);
    out.Put(static_cast<std::uint32_t>(groups), fmt::kSelectorCountBits);
    for (int g = 0; g < groups; ++g) out.Put(0, 1);  // every group: table 0
    for (int table = 0; table < 2; ++table) PutCodeLengths(out, lengths);
    for (int symbol : symbols) out.Put(codes[symbol], lengths[symbol]);
}

Bytes BuildStream(const std::vector<BlockSpec>& blocks, int blockSizeDigit) {
    BitString out;
    out.PutBytes({0x4E, 0x58, 0x51, static_cast<std::uint8_t>('0' + blockSizeDigit)});
    std::uint32_t combined = 0;
    for (const BlockSpec& block : blocks) {
        WriteBlock(out, block);
        combined = norix::codec::CombineCrc(combined, block.crc);
    }
    out.PutBytes(Bytes(std::begin(fmt::kEndOfStreamMarker), std::end(fmt::kEndOfStreamMarker)));
    out.Put(combined, 32);
    return out.Finish();
}

}  // namespace norix::testing
