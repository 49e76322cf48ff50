// The standard bzip2 tool as a black-box peer: it must read our streams, and
// where both encoders make the same choices our streams must equal its own.
#include <gtest/gtest.h>

#include "tests/codec/encoder/encoder_test_helpers.h"
#include "tests/support/bzip2_peer.h"

namespace norix::testing {
namespace {

struct Sample {
    const char* name;
    Bytes data;
};

TEST(EncoderInterop, Bzip2DecodesOurStreams) {
    ASSERT_TRUE(Bzip2Available());
    const Sample samples[] = {
        {"text, three blocks", TextLike(260000, 11)},
        {"binary", BinaryLike(180000, 12)},
        {"every byte value", EveryByteValue(100000)},
        {"randomised blocks", Repeat("ab", 230000)},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.name);
        int rc = -1;
        const Bytes decoded =
            RunBzip2("-d", OursToBzip2(Compress(s.data)), &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(decoded, s.data);
    }
}

// bzip2 1.0 sorts differently but to the same order, never randomises and caps
// codes at 17 bits; on inputs where neither difference shows, both encoders
// write the same bits.
TEST(EncoderInterop, EqualsBzip2BlockSize1Output) {
    ASSERT_TRUE(Bzip2Available());
    Bytes mixed = TextLike(90000, 13);
    const Bytes binary = BinaryLike(90000, 14);
    mixed.insert(mixed.end(), binary.begin(), binary.end());
    const Sample samples[] = {
        {"text, three blocks", TextLike(250000, 15)},
        {"binary, two blocks", BinaryLike(190000, 16)},
        {"text then binary", mixed},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.name);
        int rc = -1;
        const Bytes theirs = RunBzip2("-1", s.data, &rc);
        ASSERT_EQ(rc, 0);
        const Bytes ours = Compress(s.data);
        EXPECT_FALSE(FirstBlockRandomised(ours));
        EXPECT_EQ(ours, Bzip2ToOurs(theirs));
    }
}

}  // namespace
}  // namespace norix::testing
