// Random access to the bytes of a setup file or a PE image, as the readers of
// the payload trailer and of PE headers take them: whether the bytes lie in a
// file or in memory is the caller's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

namespace norix::formats {

// Reads exactly `size` bytes at `offset`; false when it cannot.
using ByteReader = std::function<bool(std::uint64_t offset, unsigned char* buffer, std::size_t size)>;

// A reader over `size` bytes in memory, which must outlive it.
inline ByteReader ReaderOver(const unsigned char* data, std::size_t size) {
    return [data, size](std::uint64_t offset, unsigned char* buffer, std::size_t count) {
        if (offset > size || count > size - offset) return false;
        if (count > 0) std::memcpy(buffer, data + offset, count);
        return true;
    };
}

// The same over a container of bytes or characters (vector, string).
template <typename Bytes>
ByteReader ReaderOver(const Bytes& bytes) {
    static_assert(sizeof(*bytes.data()) == 1, "a reader reads bytes");
    return ReaderOver(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}
// A temporary would be gone before the reader reads it.
template <typename Bytes>
ByteReader ReaderOver(const Bytes&& bytes) = delete;

}  // namespace norix::formats
