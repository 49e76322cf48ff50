// Multi-byte numbers in a given byte order, read from and written to byte
// arrays of any alignment: the ground floor that the codec and the file
// formats share. The stream's bit fields and the block sort's keys are
// big-endian; the file formats beside the stream (the archive record, the
// payload trailer, the PE header) and the decoder's packed tables are
// little-endian. On a little-endian processor that GCC or Clang builds for,
// the wide loads and stores are one memory access each: compilers do not
// always merge a byte loop into one.
#pragma once

#include <cstdint>
#include <cstring>

namespace norix {

#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define NORIX_NATIVE_LITTLE_ENDIAN 1
#else
#define NORIX_NATIVE_LITTLE_ENDIAN 0
#endif

inline std::uint16_t LoadLittleEndian16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t LoadLittleEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

inline std::uint64_t LoadLittleEndian64(const unsigned char* p) {
#if NORIX_NATIVE_LITTLE_ENDIAN
    std::uint64_t value;
    std::memcpy(&value, p, 8);
    return value;
#else
    return std::uint64_t{LoadLittleEndian32(p)} | std::uint64_t{LoadLittleEndian32(p + 4)} << 32;
#endif
}

inline void StoreLittleEndian16(unsigned char* p, std::uint16_t value) {
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

inline void StoreLittleEndian32(unsigned char* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline void StoreLittleEndian64(unsigned char* p, std::uint64_t value) {
#if NORIX_NATIVE_LITTLE_ENDIAN
    std::memcpy(p, &value, 8);
#else
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
#endif
}

inline std::uint32_t LoadBigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

inline std::uint64_t LoadBigEndian64(const unsigned char* p) {
#if NORIX_NATIVE_LITTLE_ENDIAN
    return __builtin_bswap64(LoadLittleEndian64(p));
#else
    return std::uint64_t{LoadBigEndian32(p)} << 32 | LoadBigEndian32(p + 4);
#endif
}

inline void StoreBigEndian32(unsigned char* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

inline void StoreBigEndian64(unsigned char* p, std::uint64_t value) {
    StoreBigEndian32(p, static_cast<std::uint32_t>(value >> 32));
    StoreBigEndian32(p + 4, static_cast<std::uint32_t>(value));
}

}  // namespace norix
