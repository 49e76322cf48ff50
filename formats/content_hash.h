// The 64-bit FNV-1a hash of a file's bytes, as the install record keeps it to
// tell whether a file is still the one the install placed. It guards against
// change, not against an adversary (whoever may write the file may write the
// record beside it): a byte at a time, with no table, in a few instructions of
// the setup's code, and 64 bits leave no accidental match between a placed
// file and one the user changed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace norix::formats {

class ContentHash {
public:
    void Add(const unsigned char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) value_ = (value_ ^ data[i]) * kPrime;
    }
    std::uint64_t Value() const { return value_; }

private:
    static constexpr std::uint64_t kOffsetBasis = 0xCBF29CE484222325ull;
    static constexpr std::uint64_t kPrime = 0x100000001B3ull;
    std::uint64_t value_ = kOffsetBasis;
};

}  // namespace norix::formats
