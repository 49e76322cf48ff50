// The resumable interface: stream framing, result codes of every mode, and
// output that does not depend on how input and output space are offered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "codec/stream/codec_stream.h"
#include "codec/stream/encoder.h"
#include "codec/stream/simd_dispatch.h"
#include "tests/codec/encoder/encoder_test_helpers.h"

namespace norix::testing {
namespace {

using namespace norix::codec;

// With no input there is no block, so the stream is just 4 header bytes, a 6-byte marker and a
// 4-byte CRC of zero, 14 in all. The fourth header byte is the block size as an ASCII digit, '1'
// by default here and '9' for the second stream.
TEST(EncoderStream, EmptyInputIsHeaderMarkerAndZeroCrc) {
    const Bytes expected = {'N', 'X', 'Q', '1', 0x17, 0x72, 0x45, 0x38, 0x50, 0x90, 0, 0, 0, 0};
    EXPECT_EQ(Compress({}), expected);
    const Bytes nine = Compress({}, 9);
    EXPECT_EQ(nine.at(3), '9');
    EXPECT_EQ(nine.size(), 14u);
}

// Blocks hold about 100000 bytes per unit of block size, so 250000 bytes of text at size 1 need
// three. The long runs go the other way: each 255 equal bytes shrink to 5 before sorting, so
// 300000 bytes become 1176 * 5 + 5 = 5885 and fit in one block.
TEST(EncoderStream, RoundTripsThroughOurDecoder) {
    struct Case {
        const char* name;
        Bytes input;
        int blockSize;
    };
    const Case cases[] = {
        {"one byte", {'x'}, 1},
        {"text over three blocks", TextLike(250000, 1), 1},
        {"binary", BinaryLike(150000, 2), 2},
        {"every byte value", EveryByteValue(120000), 1},
        {"long runs", Repeat("\xFB", 300000), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int rc = 0;
        EXPECT_EQ(Decompress(Compress(c.input, c.blockSize), &rc), c.input);
        EXPECT_EQ(rc, CodecStreamEnd);
    }
}

// An alternating pattern has no runs to shorten, so the sort sees it whole and its first attempt
// runs out of budget. The round trip then shows that the decoder undoes the randomising.
TEST(EncoderStream, RepetitiveBlockIsRandomisedAndDecodes) {
    const Bytes input = Repeat("ab", 100000);
    const Bytes stream = Compress(input);
    EXPECT_TRUE(FirstBlockRandomised(stream));
    int rc = 0;
    EXPECT_EQ(Decompress(stream, &rc), input);
    EXPECT_EQ(rc, CodecStreamEnd);

    // The counter-check: a flag that was set for every block would pass the expectations above.
    EXPECT_FALSE(FirstBlockRandomised(Compress(TextLike(100000, 3))));
}

// The input joins text to a costly pattern so that both ordinary and repetitive data are covered.
// Two separate compressions must agree, so the output may not depend on anything but the input and
// the settings.
TEST(EncoderStream, SameInputGivesSameStream) {
    Bytes input = TextLike(120000, 4);
    const Bytes repetitive = Repeat("abc", 90000);
    input.insert(input.end(), repetitive.begin(), repetitive.end());
    EXPECT_EQ(Compress(input), Compress(input));
}

// The last two arguments limit the input and output offered per call, with 0 for no limit. At
// 230000 bytes the input crosses block boundaries, so the encoder has to stop and resume in the
// middle of a block's output as well as between blocks.
TEST(EncoderStream, OutputIndependentOfCallGranularity) {
    const Bytes input = TextLike(230000, 5);
    const Bytes whole = Compress(input);
    EXPECT_EQ(Compress(input, 1, 0, 0, 1), whole);        // one output byte per call
    EXPECT_EQ(Compress(input, 1, 0, 7, 0), whole);        // input in 7-byte runs
    EXPECT_EQ(Compress(input, 1, 0, 65536, 333), whole);  // both limited
}

// The work factor reaches the output only through the choice to randomise a block, so the input is
// a short pattern that is costly to compare; ordinary text passes the first attempt even with a
// low factor.
TEST(EncoderStream, WorkFactorZeroMeansThirty) {
    const Bytes input = Repeat("abcd", 60000);
    EXPECT_EQ(Compress(input, 1, 0), Compress(input, 1, 30));
}

// Both ends of each range are probed: block sizes 1 to 9 and work factors 0 to 250 are accepted,
// their outer neighbours refused.
TEST(EncoderInitTest, RejectsBadArguments) {
    struct Case {
        int blockSize;
        int workFactor;
        int expected;
    };
    const Case cases[] = {{0, 30, CodecParamError},  {10, 30, CodecParamError},
                          {1, -1, CodecParamError},  {1, 251, CodecParamError},
                          {1, 250, CodecOk},         {9, 0, CodecOk}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.blockSize << "/" << c.workFactor);
        CodecStream stream;
        EXPECT_EQ(EncoderInit(&stream, c.blockSize, c.workFactor), c.expected);
        if (c.expected == CodecOk) {
            EXPECT_NE(stream.state, nullptr);
            EXPECT_EQ(EncoderEnd(&stream), CodecOk);
            EXPECT_EQ(stream.state, nullptr);
        } else {
            // A refused init leaves no state behind, so the caller has nothing to end.
            EXPECT_EQ(stream.state, nullptr);
        }
    }
    EXPECT_EQ(EncoderInit(nullptr, 1, 0), CodecParamError);
}

// Number of allocations that may still succeed; set it before each init that uses the hook.
int failAfter = 0;
// The test comes before the decrement: with failAfter at 2, the calls see 2, 1 and 0, so two
// succeed and the third returns null. The counter then goes negative, so later calls fail too
// until it is set again.
void* CountingAlloc(void*, int count, int size) {
    if (failAfter-- <= 0) return nullptr;
    return std::malloc(static_cast<std::size_t>(count) * static_cast<std::size_t>(size));
}

// Since init must leave state null on failure, the test has no handle through which to free
// anything; init has to release the earlier allocations itself, through freeHook.
TEST(EncoderInitTest, AllocationFailureFreesWhatWasMade) {
    // The state and four arrays: fail each allocation in turn. ASan reports
    // anything left behind.
    for (int succeeding = 0; succeeding < 5; ++succeeding) {
        failAfter = succeeding;
        CodecStream stream;
        stream.allocHook = CountingAlloc;
        stream.freeHook = [](void*, void* p) { std::free(p); };
        EXPECT_EQ(EncoderInit(&stream, 1, 0), CodecMemError);
        EXPECT_EQ(stream.state, nullptr);
    }
}

// Gives each test an open encoder with an output buffer large enough for the small streams made
// here. Tests lower availOut to play a caller who is short of space, and may end the stream
// themselves: EncoderEnd clears state, which tells TearDown to leave it alone.
class EncoderSequence : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EncoderInit(&stream_, 1, 0), CodecOk);
        stream_.nextOut = out_;
        stream_.availOut = sizeof out_;
    }
    void TearDown() override {
        if (stream_.state != nullptr) {
            EXPECT_EQ(EncoderEnd(&stream_), CodecOk);
        }
    }
    // Only the pointer is stored, so the text must outlive the steps that read it. The length
    // comes from strlen, so a zero byte would end the input early.
    void Offer(const char* text) {
        stream_.nextIn = reinterpret_cast<const unsigned char*>(text);
        stream_.availIn = static_cast<std::uint32_t>(std::strlen(text));
    }

    CodecStream stream_;
    unsigned char out_[4096];
};

// A run call must have something to do. Free output space does not count when nothing is waiting
// to be written, and a refused call leaves the stream usable, as the accepted "abc" shows.
TEST_F(EncoderSequence, RunWithoutProgressIsParamError) {
    EXPECT_EQ(EncoderStep(&stream_, CodecRun), CodecParamError);
    Offer("abc");
    EXPECT_EQ(EncoderStep(&stream_, CodecRun), CodecRunOk);
    EXPECT_EQ(stream_.availIn, 0u);
    EXPECT_EQ(EncoderStep(&stream_, CodecRun), CodecParamError);
}

TEST_F(EncoderSequence, UnknownActionIsParamError) {
    Offer("abc");
    EXPECT_EQ(EncoderStep(&stream_, 1), CodecParamError);
    EXPECT_EQ(EncoderStep(&stream_, 3), CodecParamError);
    // The action is checked before any input is taken, so all three bytes are still on offer.
    EXPECT_EQ(stream_.availIn, 3u);
}

// The first finish call fixes how much input is left to come; later calls must match it. None of
// the refusals in between damages the stream, which still ends normally and decodes to the six
// bytes.
TEST_F(EncoderSequence, FinishingAcceptsOnlyFinishWithTheAnnouncedInput) {
    Offer("abcdef");
    stream_.availOut = 0;
    EXPECT_EQ(EncoderStep(&stream_, CodecFinish), CodecFinishOk);  // input taken, output pending
    EXPECT_EQ(EncoderStep(&stream_, CodecRun), CodecSequenceError);
    // Lack of progress while finishing is a sequence error, whereas an idle run call gets a
    // parameter error.
    EXPECT_EQ(EncoderStep(&stream_, CodecFinish), CodecSequenceError);  // no space: no progress
    stream_.availIn = 1;  // input that was not announced
    EXPECT_EQ(EncoderStep(&stream_, CodecFinish), CodecSequenceError);
    stream_.availIn = 0;
    stream_.availOut = sizeof out_;
    EXPECT_EQ(EncoderStep(&stream_, CodecFinish), CodecStreamEnd);
    EXPECT_EQ(EncoderStep(&stream_, CodecFinish), CodecSequenceError);
    EXPECT_EQ(EncoderStep(&stream_, CodecRun), CodecSequenceError);
    int rc = 0;
    EXPECT_EQ(Decompress(Bytes(out_, out_ + stream_.totalOut), &rc), (Bytes{'a', 'b', 'c', 'd', 'e', 'f'}));
}

TEST_F(EncoderSequence, FinishReturnsFinishOkUntilAllOutputIsOut) {
    const Bytes input = TextLike(3000, 6);
    stream_.nextIn = input.data();
    stream_.availIn = static_cast<std::uint32_t>(input.size());
    stream_.availOut = 10;
    EXPECT_EQ(EncoderStep(&stream_, CodecFinish), CodecFinishOk);
    EXPECT_EQ(stream_.totalOut, 10u);
    // The encoder has moved nextOut on by the 10 bytes written, so only the rest of the buffer may
    // be offered.
    stream_.availOut = sizeof out_ - 10;
    EXPECT_EQ(EncoderStep(&stream_, CodecFinish), CodecStreamEnd);
}

TEST_F(EncoderSequence, ForeignOrMissingStateIsParamError) {
    EXPECT_EQ(EncoderStep(nullptr, CodecRun), CodecParamError);
    EXPECT_EQ(EncoderEnd(nullptr), CodecParamError);

    // A plain struct copy shares the state pointer. Both calls must refuse it, and EncoderEnd must
    // not free the state, which stream_ still uses below.
    CodecStream copy = stream_;  // the state belongs to stream_, not to the copy
    EXPECT_EQ(EncoderStep(&copy, CodecRun), CodecParamError);
    EXPECT_EQ(EncoderEnd(&copy), CodecParamError);

    // A decoder's state is not null, yet the encoder calls must recognise it as foreign and leave
    // it intact for DecoderEnd.
    CodecStream decoding;
    ASSERT_EQ(DecoderInit(&decoding), CodecOk);
    EXPECT_EQ(EncoderStep(&decoding, CodecFinish), CodecParamError);
    EXPECT_EQ(EncoderEnd(&decoding), CodecParamError);
    EXPECT_EQ(DecoderEnd(&decoding), CodecOk);

    EXPECT_EQ(EncoderEnd(&stream_), CodecOk);
    EXPECT_EQ(EncoderStep(&stream_, CodecRun), CodecParamError);
    EXPECT_EQ(EncoderEnd(&stream_), CodecParamError);
}

// The compressed block area is sized so that no block can fill it; should a
// miscount ever fill it anyway, the stream fails loudly instead of handing
// out a block with bytes missing. The area is shrunk here to get there.
TEST_F(EncoderSequence, BlockThatOverflowsItsAreaFailsTheStream) {
    auto* state = static_cast<EncoderState*>(stream_.state);
    state->compressedCapacity = 40;  // the header and part of one block
    const Bytes input = TextLike(3000, 6);
    stream_.nextIn = input.data();
    stream_.availIn = static_cast<std::uint32_t>(input.size());
    EXPECT_EQ(EncoderStep(&stream_, CodecFinish), CodecFailure);
    // Not even the header, which fits in the 40 bytes, is handed out.
    EXPECT_EQ(stream_.totalOut, 0u);
    // The failure is permanent: calling again does not resume the stream.
    EXPECT_EQ(EncoderStep(&stream_, CodecFinish), CodecFailure);

    // The run action reports it in the same way, at the first full block.
    CodecStream other;
    ASSERT_EQ(EncoderInit(&other, 1, 0), CodecOk);
    static_cast<EncoderState*>(other.state)->compressedCapacity = 40;
    // Must exceed one block of about 100000 bytes, because a run call compresses only when a block
    // is full; a shorter input would just be collected.
    const Bytes big = TextLike(150000, 7);
    other.nextIn = big.data();
    other.availIn = static_cast<std::uint32_t>(big.size());
    other.nextOut = out_;
    other.availOut = sizeof out_;
    EXPECT_EQ(EncoderStep(&other, CodecRun), CodecFailure);
    EXPECT_EQ(other.totalOut, 0u);
    EXPECT_EQ(EncoderEnd(&other), CodecOk);
}

TEST(BitWriterArea, ReportsAByteThatFoundTheAreaFull) {
    // Only 4 of the 8 bytes are given to the writer; the rest show whether it writes too far.
    unsigned char area[8] = {};
    BitWriter bits;
    bits.Reset();
    bits.Direct(area, 4);
    for (int i = 0; i < 4; ++i) bits.Write8(0xA0u + i);
    bits.Flush();
    // Exactly full is not an overflow; only a fifth byte is.
    EXPECT_FALSE(bits.Overflowed());
    EXPECT_EQ(bits.Length(), 4u);
    // Starts again at the front of the area: after five writes the length is 4, with the last byte
    // dropped, not counted.
    bits.Direct(area, 4);
    for (int i = 0; i < 5; ++i) bits.Write8(0xB0u + i);
    bits.Flush();
    EXPECT_TRUE(bits.Overflowed());
    EXPECT_EQ(bits.Length(), 4u);
    EXPECT_EQ(area[4], 0);  // nothing written past the area
}

// The fast paths and their plain twins make the same choices: the same bits,
// with and without the randomising second sort pass.
TEST(EncoderStream, PlainPathsWriteTheSameStream) {
    const Bytes inputs[] = {TextLike(250000, 21), BinaryLike(120000, 22),
                            Repeat("ab", 60000), EveryByteValue(5000)};
    for (const Bytes& input : inputs) {
        ForcePlainPaths(false);
        const Bytes usual = Compress(input);
        ForcePlainPaths(true);
        const Bytes plain = Compress(input);
        // The switch is global, so it is put back before the checks and for the tests that follow.
        ForcePlainPaths(false);
        EXPECT_EQ(plain, usual);
        int rc = 0;
        // Equal streams could still be equally wrong, so one of them is decoded too.
        EXPECT_EQ(Decompress(plain, &rc), input);
    }
}

}  // namespace
}  // namespace norix::testing
