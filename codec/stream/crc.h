// The format's 32-bit CRC: polynomial 0x04C11DB7, not reflected, MSB first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace norix::codec {

constexpr std::uint32_t kCrcPolynomial = 0x04C11DB7u;  // x^32 implied

extern const std::array<std::uint32_t, 256> kCrcTable;

constexpr std::uint32_t kCrcStart = 0xFFFFFFFFu;

inline std::uint32_t CrcUpdate(std::uint32_t crc, unsigned char byte) {
    return (crc << 8) ^ kCrcTable[(crc >> 24) ^ byte];
}

// The CRC after `count` more bytes; several bytes per step, for long stretches.
std::uint32_t CrcUpdateBytes(std::uint32_t crc, const unsigned char* bytes, std::size_t count);

// The CRC's twin for processors with PCLMULQDQ (crc_pclmul.cpp): folds the
// `count` bytes (a multiple of 16, at least 16) after `crc` into 16 bytes
// whose CRC from zero is the CRC of `crc` followed by the `count` bytes.
void CrcFoldPclmul(std::uint32_t crc, const unsigned char* bytes, std::size_t count, unsigned char* folded);

// Combined stream CRC after one more block.
inline std::uint32_t CombineCrc(std::uint32_t combined, std::uint32_t blockCrc) {
    return ((combined << 1) | (combined >> 31)) ^ blockCrc;
}

}  // namespace norix::codec
