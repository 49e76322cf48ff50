// The count of a block's output still to come, which callers holding a whole
// block's output in memory size their buffer by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/stream/codec_stream.h"
#include "codec/stream/decoder.h"
#include "tests/codec/decoder/stream_builder.h"

namespace norix::testing {
namespace {

using namespace norix::codec;

Bytes Runs(std::size_t count, std::size_t runLength) {
    Bytes out;
    for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), runLength, static_cast<std::uint8_t>('a' + i % 3));
    return out;
}

TEST(DecoderOutputSize, CountsExactlyTheBytesStillToCome) {
    Bytes mixed = Runs(40, 700);
    const std::string text = "not a run here, nor here; ";
    for (int i = 0; i < 200; ++i) mixed.insert(mixed.end(), text.begin(), text.end());
    const Bytes fourAtTheEnd = {'x', 'y', 'z', 'z', 'z', 'z'};  // a count byte of 0 ends the block
    const struct {
        const char* name;
        Bytes data;
        bool randomised;
    } cases[] = {
        {"runs of 255 and more", Runs(60, 1000), false},
        {"runs and text", mixed, false},
        {"four equal bytes at the end", fourAtTheEnd, false},
        {"randomised runs", Runs(600, 30), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes stream = BuildStream({BlockOf(c.data, c.randomised)});
        CodecStream codec{};
        ASSERT_EQ(DecoderInit(&codec), CodecOk);
        auto& state = *static_cast<DecoderState*>(codec.state);
        codec.nextIn = stream.data();
        codec.availIn = static_cast<std::uint32_t>(stream.size());
        ASSERT_EQ(ParseStream(state, codec), ParseOutcome::BlockReady);
        EXPECT_EQ(RemainingBlockOutput(state), 0u);  // not started

        // Output in windows of an odd size, so that the windows end inside
        // runs, before count bytes and after them.
        Bytes out(c.data.size() + 1);
        std::size_t emitted = 0;
        EmitOutcome outcome = EmitOutcome::NeedSpace;
        while (outcome == EmitOutcome::NeedSpace) {
            codec.nextOut = out.data() + emitted;
            codec.availOut = static_cast<std::uint32_t>(std::min<std::size_t>(997, out.size() - emitted));
            outcome = EmitBlock(state, codec);
            emitted = static_cast<std::size_t>(codec.nextOut - out.data());
            if (outcome == EmitOutcome::NeedSpace) {
                ASSERT_EQ(RemainingBlockOutput(state), c.data.size() - emitted) << "after " << emitted;
            }
        }
        ASSERT_EQ(outcome, EmitOutcome::BlockDone);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(emitted)), c.data);
        EXPECT_EQ(RemainingBlockOutput(state), 0u);
        DecoderEnd(&codec);
    }
}

}  // namespace
}  // namespace norix::testing
