// The standard bzip2 tool as a black-box peer: it must read our streams, and
// where both encoders make the same choices our streams must equal its own.
#include <gtest/gtest.h>

#include "tests/codec/encoder/encoder_test_helpers.h"
#include "tests/support/bzip2_peer.h"

using norix::testing::Bytes;
using norix::testing::Compress;

namespace {

struct Sample {
    const char* name;
    Bytes data;
};

}  // namespace

TEST(EncoderInterop, Bzip2DecodesOurStreams) {
    ASSERT_TRUE(norix::testing::Bzip2Available());
    const Sample samples[] = {
        {"text, three blocks", norix::testing::TextLike(260000, 11)},
        {"binary", norix::testing::BinaryLike(180000, 12)},
        {"every byte value", norix::testing::EveryByteValue(100000)},
        {"randomised blocks", norix::testing::Repeat("ab", 230000)},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.name);
        int rc = -1;
        const Bytes decoded =
            norix::testing::RunBzip2("-d", norix::testing::OursToBzip2(Compress(s.data)), &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(decoded, s.data);
    }
}

// bzip2 1.0 sorts differently but to the same order, never randomises and caps
// codes at 17 bits; on inputs where neither difference shows, both encoders
// write the same bits.
TEST(EncoderInterop, EqualsBzip2BlockSize1Output) {
    ASSERT_TRUE(norix::testing::Bzip2Available());
    Bytes mixed = norix::testing::TextLike(90000, 13);
    const Bytes binary = norix::testing::BinaryLike(90000, 14);
    mixed.insert(mixed.end(), binary.begin(), binary.end());
    const Sample samples[] = {
        {"text, three blocks", norix::testing::TextLike(250000, 15)},
        {"binary, two blocks", norix::testing::BinaryLike(190000, 16)},
        {"text then binary", mixed},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.name);
        int rc = -1;
        const Bytes theirs = norix::testing::RunBzip2("-1", s.data, &rc);
        ASSERT_EQ(rc, 0);
        const Bytes ours = Compress(s.data);
        EXPECT_FALSE(norix::testing::FirstBlockRandomised(ours));
        EXPECT_EQ(ours, norix::testing::Bzip2ToOurs(theirs));
    }
}
