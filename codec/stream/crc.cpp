#include "crc.h"

#include "codec/stream/simd_dispatch.h"

namespace norix::codec {
namespace {

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80000000u) ? (c << 1) ^ kCrcPolynomial : (c << 1);
        table[i] = c;
    }
    return table;
}

// Row k: the CRC contribution of a byte followed by k zero bytes, so eight
// independent lookups advance the CRC by eight bytes at once.
using CrcSliceTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcSliceTables MakeSliceTables() {
    CrcSliceTables rows{};
    rows[0] = MakeCrcTable();
    for (int k = 1; k < 8; ++k)
        for (std::uint32_t i = 0; i < 256; ++i)
            rows[k][i] = (rows[k - 1][i] << 8) ^ rows[0][rows[k - 1][i] >> 24];
    return rows;
}

constexpr CrcSliceTables kSliceTables = MakeSliceTables();

}  // namespace

// Computed at compile time from the polynomial.
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

namespace {

// Below this many bytes the carry-less multiply does not pay for its start.
constexpr std::size_t kFoldMinimum = 64;

std::uint32_t CrcUpdateSliced(std::uint32_t crc, const unsigned char* bytes, std::size_t count) {
    const auto& t = kSliceTables;
    for (; count >= 8; count -= 8, bytes += 8) {
        const std::uint32_t head = crc ^ (std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                                          std::uint32_t{bytes[2]} << 8 | bytes[3]);
        crc = t[7][head >> 24] ^ t[6][head >> 16 & 0xFF] ^ t[5][head >> 8 & 0xFF] ^
              t[4][head & 0xFF] ^ t[3][bytes[4]] ^ t[2][bytes[5]] ^ t[1][bytes[6]] ^
              t[0][bytes[7]];
    }
    for (; count > 0; --count) crc = CrcUpdate(crc, *bytes++);
    return crc;
}

}  // namespace

std::uint32_t CrcUpdateBytes(std::uint32_t crc, const unsigned char* bytes, std::size_t count) {
    if (count >= kFoldMinimum && UsePclmul()) {
        const std::size_t whole = count & ~std::size_t{15};
        unsigned char folded[16];
        CrcFoldPclmul(crc, bytes, whole, folded);
        crc = CrcUpdateSliced(0, folded, sizeof folded);
        bytes += whole;
        count -= whole;
    }
    return CrcUpdateSliced(crc, bytes, count);
}

}  // namespace norix::codec
