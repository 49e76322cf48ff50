// Little-endian numbers appended to byte vectors, for the structures the
// packer builds (resource trees, version resources, group icons); they are
// stored and read back with bytes/byte_order.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bytes/byte_order.h"

namespace norix::formats {

using ByteVector = std::vector<unsigned char>;

inline void AppendLittleEndian16(ByteVector& bytes, std::uint16_t value) {
    bytes.resize(bytes.size() + 2);
    StoreLittleEndian16(bytes.data() + bytes.size() - 2, value);
}

inline void AppendLittleEndian32(ByteVector& bytes, std::uint32_t value) {
    bytes.resize(bytes.size() + 4);
    StoreLittleEndian32(bytes.data() + bytes.size() - 4, value);
}

// `value` rounded up to a multiple of `alignment`, a power of two.
inline std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

// Zero bytes up to the next multiple of `alignment`.
inline void PadTo(ByteVector& bytes, std::size_t alignment) {
    bytes.resize(static_cast<std::size_t>(AlignUp(bytes.size(), alignment)), 0);
}

}  // namespace norix::formats
