#include "crc.h"

namespace norix::codec {
namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7u;

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80000000u) ? (c << 1) ^ kPolynomial : (c << 1);
        table[i] = c;
    }
    return table;
}

}  // namespace

// Computed at compile time from the polynomial.
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace norix::codec
