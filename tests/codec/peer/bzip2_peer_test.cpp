// The signature swap must be lossless in both directions, or every interop
// test built on it would prove nothing.
#include <gtest/gtest.h>

#include "tests/support/bzip2_peer.h"

namespace norix::testing {
namespace {

TEST(Bzip2Peer, SwapsBothSignaturesAndRoundTrips) {
    ASSERT_TRUE(Bzip2Available());
    Bytes text;
    for (int i = 0; i < 250000; ++i) text.push_back(static_cast<std::uint8_t>("norix setup "[i % 12] + i / 997));
    int rc = -1;
    const Bytes theirs = RunBzip2("-1", text, &rc);
    ASSERT_EQ(rc, 0);
    const Bytes ours = Bzip2ToOurs(theirs);
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_EQ(Bytes(ours.begin(), ours.begin() + 4), (Bytes{'N', 'X', 'Q', '1'}));
    EXPECT_NE(ours, theirs);
    // Three blocks: the second and third signatures sit at arbitrary bit offsets.
    EXPECT_EQ(OursToBzip2(ours), theirs);
    EXPECT_EQ(RunBzip2("-d", OursToBzip2(ours), &rc), text);
    EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace norix::testing
