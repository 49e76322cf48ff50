// The buffer exports called as plain functions, at the edges of the caller's
// output capacity.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codec/exports/norixcpr_api.h"

namespace norix::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes TextEndingInARun(std::size_t run) {
    const char words[] = "the setup copies the product into the folder you chose. ";
    Bytes out;
    while (out.size() < 3600) out.push_back(static_cast<std::uint8_t>(words[out.size() % (sizeof words - 1)]));
    out.insert(out.end(), run, 0);
    return out;
}

Bytes Compress(const Bytes& data) {
    Bytes out(data.size() + 1000);
    unsigned int capacity = static_cast<unsigned int>(out.size());
    EXPECT_EQ(BuffCompressToBuff(data.data(), static_cast<unsigned int>(data.size()), out.data(), &capacity), 0);
    out.resize(capacity);
    return out;
}

// 3,600 bytes of text and a run of zeros, decompressed into exactly their
// size: a final run of 4 (or 259 = 255 + 4) ends in a count byte of 0.
TEST(BufferExports, DecompressIntoExactlyTheDataSize) {
    for (const std::size_t run : {4u, 5u, 259u, 260u, 514u}) {
        SCOPED_TRACE(run);
        const Bytes data = TextEndingInARun(run);
        const Bytes stream = Compress(data);
        ASSERT_LE(stream.size(), data.size());

        Bytes out(data.size());
        unsigned int capacity = static_cast<unsigned int>(out.size());
        EXPECT_EQ(BuffDecompressToBuff(stream.data(), static_cast<unsigned int>(stream.size()), out.data(), &capacity), 0);
        EXPECT_EQ(capacity, data.size());
        EXPECT_EQ(out, data);

        // One byte less does not fit.
        capacity = static_cast<unsigned int>(data.size() - 1);
        EXPECT_EQ(BuffDecompressToBuff(stream.data(), static_cast<unsigned int>(stream.size()), out.data(), &capacity), -8);
    }
}

}  // namespace
}  // namespace norix::testing
