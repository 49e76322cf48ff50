// The CRC over many bytes at once, by slices or by carry-less multiplies,
// against its definition one byte at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/stream/crc.h"
#include "codec/stream/simd_dispatch.h"

namespace norix::testing {
namespace {

using namespace norix::codec;

std::uint32_t ByteAtATime(std::uint32_t crc, const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) crc = CrcUpdate(crc, bytes[i]);
    return crc;
}

TEST(Crc, CheckValueOfTheFormat) {
    const std::string digits = "123456789";
    const auto* bytes = reinterpret_cast<const unsigned char*>(digits.data());
    EXPECT_EQ(~CrcUpdateBytes(kCrcStart, bytes, digits.size()), 0xFC891918u);
}

// Every length up to a few hundred bytes from every offset of 16, and one
// long run, from two starting values; with the processor's fast paths and
// with the plain paths forced.
TEST(Crc, ManyBytesAtOnceMatchOneAtATime) {
    std::vector<unsigned char> data(100000 + 16);
    std::uint32_t seed = 12345;
    for (unsigned char& byte : data) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(seed >> 16);
    }
    for (const bool plain : {false, true}) {
        ForcePlainPaths(plain);
        for (const std::uint32_t start : {kCrcStart, 0x2468ACE1u}) {
            for (std::size_t offset = 0; offset < 16; ++offset) {
                for (std::size_t length = 0; length <= 300; ++length) {
                    ASSERT_EQ(CrcUpdateBytes(start, data.data() + offset, length),
                              ByteAtATime(start, data.data() + offset, length))
                        << "plain " << plain << ", offset " << offset << ", length " << length;
                }
            }
            EXPECT_EQ(CrcUpdateBytes(start, data.data() + 3, 100000), ByteAtATime(start, data.data() + 3, 100000));
        }
    }
    ForcePlainPaths(false);
}

}  // namespace
}  // namespace norix::testing
