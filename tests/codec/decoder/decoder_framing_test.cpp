// Stream framing: signatures, the end of the stream, what is left of the
// input, and the guards of the stream record.
#include <gtest/gtest.h>

#include "codec/stream/codec_stream.h"
#include "codec/stream/stream_state.h"
#include "tests/codec/decoder/decode_driver.h"
#include "tests/support/stream_builder.h"

namespace norix::testing {
namespace {

using namespace norix::codec;

// Feeds the decoder small hand-made streams and checks the result code, the output and the byte
// counts it reports. The format tests go through Decode, which returns them as a DecodeRun; the
// lifecycle and allocation tests drive a CodecStream themselves through DecoderInit, DecoderStep
// and DecoderEnd, in that order. The hook test shares one HookLog between the stream and both
// hooks through the opaque pointer.
const Bytes kEmptyStream = {0x4E, 0x58, 0x51, 0x31, 0x17, 0x72, 0x45, 0x38, 0x50, 0x90, 0, 0, 0, 0};

// Takes the first argument by value, so the caller's stream keeps its own size for later
// comparison.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DecoderFraming, EmptyStreamDecodesToNothing) {
    const DecodeRun run = Decode(kEmptyStream);
    EXPECT_EQ(run.result, CodecStreamEnd);
    EXPECT_TRUE(run.output.empty());
    // 4 signature bytes, 6 end marker bytes and a 4-byte combined CRC, which is 0 as there are no
    // blocks.
    EXPECT_EQ(run.totalIn, 14u);
}

struct BadStart {
    const char* name;
    Bytes input;
    int result;
    std::uint32_t totalIn;  // the byte that gave the error has been read
};

TEST(DecoderFraming, RejectsBadSignatureAtTheOffendingByte) {
    // A fault in the first four bytes is a magic error, a later one a data error. Each byte is
    // judged as it arrives: "NXh1" stops at 3 read, although a fourth byte is there.
    const BadStart cases[] = {
        {"bzip2 signature", {'B', 'Z', 'h', '9', 0x31, 0x41}, CodecMagicError, 1},
        {"third byte", {'N', 'X', 'h', '1'}, CodecMagicError, 3},
        {"digit 0", {'N', 'X', 'Q', '0', 0x17}, CodecMagicError, 4},
        {"digit past 9", {'N', 'X', 'Q', ':', 0x17}, CodecMagicError, 4},
        {"block header byte", {'N', 'X', 'Q', '1', 0x42, 0x5A}, CodecDataError, 5},
        {"block signature", {'N', 'X', 'Q', '1', 0x4E, 0x58, 0x51, 0x44, 0x56, 0x56}, CodecDataError, 10},
        {"end marker", {'N', 'X', 'Q', '1', 0x17, 0x72, 0x45, 0x38, 0x51}, CodecDataError, 9},
    };
    for (const BadStart& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeRun run = Decode(c.input);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.totalIn, c.totalIn);
        EXPECT_TRUE(run.output.empty());
    }
}

TEST(DecoderFraming, AlteredCombinedCrcIsDataError) {
    Bytes stream = BuildStream({BlockOf({'n', 'o', 'r', 'i', 'x'})});
    // Padding takes at most 7 bits of the last byte, so the last byte but one lies wholly inside
    // the combined CRC at any bit alignment.
    stream[stream.size() - 2] ^= 0x10;
    const DecodeRun run = Decode(stream);
    EXPECT_EQ(run.result, CodecDataError);
    // The block's own CRC still matches and its output comes before the combined check, so the
    // data is delivered despite the error.
    EXPECT_EQ(run.output, (Bytes{'n', 'o', 'r', 'i', 'x'}));
}

TEST(DecoderFraming, TrailingBytesStayUnconsumed) {
    const Bytes stream = BuildStream({BlockOf({'a', 'b', 'c', 'a', 'b', 'c'})});
    // Begins like a further stream, so the decoder must stop at the first end and not carry on
    // into a valid signature.
    const Bytes trailing = {0x4E, 0x58, 0x51, 0x31, 0xEE};
    const DecodeRun run = Decode(Concat(stream, trailing));
    EXPECT_EQ(run.result, CodecStreamEnd);
    EXPECT_EQ(run.output, (Bytes{'a', 'b', 'c', 'a', 'b', 'c'}));
    EXPECT_EQ(run.totalIn, stream.size());
    EXPECT_EQ(run.availIn, trailing.size());
}

TEST(DecoderFraming, StreamsCutAnywhereWaitForMoreInput) {
    const Bytes data = {'s', 'e', 't', 'u', 'p', 'p', 'p', 'p', 'p', 'p', '!'};
    const Bytes stream = BuildStream({BlockOf(data), BlockOf(data, true)});
    // Starts at 0, no input at all, and stops one byte short of the whole stream. Output is not
    // compared, since it depends on the cut.
    for (std::size_t cut = 0; cut < stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        const DecodeRun run = Decode(Bytes(stream.begin(), stream.begin() + cut));
        EXPECT_EQ(run.result, CodecOk);
        EXPECT_EQ(run.totalIn, cut);
        EXPECT_EQ(run.availIn, 0u);
    }
}

TEST(DecoderFraming, StepAfterStreamEndIsSequenceError) {
    CodecStream stream;
    ASSERT_EQ(DecoderInit(&stream), CodecOk);
    stream.nextIn = kEmptyStream.data();
    stream.availIn = static_cast<std::uint32_t>(kEmptyStream.size());
    ASSERT_EQ(DecoderStep(&stream), CodecStreamEnd);
    EXPECT_EQ(DecoderStep(&stream), CodecSequenceError);
    // Repeated to show that the refused call leaves the state as it was; DecoderEnd must still
    // succeed after it.
    EXPECT_EQ(DecoderStep(&stream), CodecSequenceError);
    EXPECT_EQ(DecoderEnd(&stream), CodecOk);
    EXPECT_EQ(stream.state, nullptr);
}

TEST(DecoderFraming, RejectsMissingOrForeignState) {
    EXPECT_EQ(DecoderInit(nullptr), CodecParamError);
    EXPECT_EQ(DecoderStep(nullptr), CodecParamError);
    EXPECT_EQ(DecoderEnd(nullptr), CodecParamError);

    CodecStream never;
    EXPECT_EQ(DecoderStep(&never), CodecParamError);
    EXPECT_EQ(DecoderEnd(&never), CodecParamError);

    CodecStream owner;
    ASSERT_EQ(DecoderInit(&owner), CodecOk);
    CodecStream copy = owner;  // the state still points back at `owner`
    EXPECT_EQ(DecoderStep(&copy), CodecParamError);
    // The refusal must leave the shared state allocated, because `owner` still has to end it
    // below.
    EXPECT_EQ(DecoderEnd(&copy), CodecParamError);

    // A state of the other direction.
    StreamStateHead encoderHead{&copy, StreamDirection::Encode};
    // The head points back at `copy`, so the ownership check passes and only the direction can
    // cause the refusal. It lives on the stack, so DecoderEnd must refuse before freeing anything.
    copy.state = &encoderHead;
    EXPECT_EQ(DecoderStep(&copy), CodecParamError);
    EXPECT_EQ(DecoderEnd(&copy), CodecParamError);

    EXPECT_EQ(DecoderEnd(&owner), CodecOk);
}

// Allocation hooks: the caller's are used, and their failure is reported.
struct HookLog {
    int allocations = 0;
    int frees = 0;
    int failAt = -1;  // index of the allocation that fails
};

void* CountingAlloc(void* opaque, int count, int size) {
    auto* log = static_cast<HookLog*>(opaque);
    // The count goes up even when the call fails: with failAt 1, call 0 succeeds, call 1 returns
    // null and allocations ends at 2. The default of -1 matches no call.
    if (log->allocations++ == log->failAt) return nullptr;
    return DefaultAllocHook(nullptr, count, size);
}

void CountingFree(void* opaque, void* pointer) {
    ++static_cast<HookLog*>(opaque)->frees;
    DefaultFreeHook(nullptr, pointer);
}

TEST(DecoderFraming, UsesTheStreamsHooksAndReportsTheirFailure) {
    const Bytes stream = BuildStream({BlockOf({'x', 'y'})});
    // -1 lets everything succeed, 0 fails the state in DecoderInit, and 1 fails the position
    // array, which is requested only during DecoderStep.
    for (int failAt : {-1, 0, 1}) {
        SCOPED_TRACE(failAt);
        HookLog log;
        log.failAt = failAt;
        CodecStream s;
        s.allocHook = CountingAlloc;
        s.freeHook = CountingFree;
        s.opaque = &log;
        const int init = DecoderInit(&s);
        if (failAt == 0) {
            EXPECT_EQ(init, CodecMemError);
            // Without a state there is nothing to step or end.
            continue;
        }
        ASSERT_EQ(init, CodecOk);
        s.nextIn = stream.data();
        s.availIn = static_cast<std::uint32_t>(stream.size());
        Bytes out(16);
        s.nextOut = out.data();
        s.availOut = 16;
        EXPECT_EQ(DecoderStep(&s), failAt == 1 ? CodecMemError : CodecStreamEnd);
        EXPECT_EQ(DecoderEnd(&s), CodecOk);
        EXPECT_EQ(log.allocations, 2);  // the state, then the position array
        // After a failed position array only the state is released; the free hook is not called
        // for the missing array.
        EXPECT_EQ(log.frees, failAt == 1 ? 1 : 2);
    }
}

}  // namespace
}  // namespace norix::testing
