// Block contents: hand-built blocks, randomisation, the run-length stage, the
// CRC checks, and every field check of a block's header and symbols.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "codec/stream/codec_stream.h"
#include "tests/codec/decoder/decode_driver.h"
#include "tests/support/stream_builder.h"

namespace norix::testing {
namespace {

using namespace norix::codec;

Bytes VariedBytes(std::size_t n, std::uint32_t seed) {
    Bytes out;
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Mostly a small alphabet with occasional runs, so every stage has work.
        const std::uint8_t value = static_cast<std::uint8_t>((seed >> 16) % 7 == 0 ? (seed >> 8) : 'a' + (seed >> 20) % 5);
        const std::size_t repeat = (seed >> 24) % 11 == 0 ? (seed >> 12) % 300 : 1;
        out.insert(out.end(), repeat, value);
    }
    out.resize(n);
    return out;
}

TEST(DecoderBlock, DecodesHandBuiltBlocks) {
    Bytes allValues;
    for (int v = 0; v < 256; ++v) allValues.push_back(static_cast<std::uint8_t>(v));
    const struct {
        const char* name;
        Bytes data;
        bool randomised;
    } cases[] = {
        {"one byte", {'q'}, false},
        {"runs of 1 to 9 and 600", Bytes{'a', 'b', 'b', 'c', 'c', 'c', 'd', 'd', 'd', 'd', 'e', 'e', 'e', 'e', 'e',
                                         'f', 'f', 'f', 'f', 'f', 'f', 'f', 'f', 'f', 'z'},
         false},
        {"run longer than one count byte", Bytes(600, 'r'), false},
        {"all byte values", allValues, false},
        {"randomised", VariedBytes(4000, 7), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeRun run = Decode(BuildStream({BlockOf(c.data, c.randomised)}));
        EXPECT_EQ(run.result, CodecStreamEnd);
        EXPECT_EQ(run.output, c.data);
    }
}

// One DecoderStep with exactly `capacity` bytes of output space.
int StepWithOutputSpace(const Bytes& stream, std::size_t capacity, Bytes* out) {
    CodecStream s;
    EXPECT_EQ(DecoderInit(&s), CodecOk);
    out->assign(capacity, 0xEE);
    s.nextIn = stream.data();
    s.availIn = static_cast<std::uint32_t>(stream.size());
    s.nextOut = out->data();
    s.availOut = static_cast<std::uint32_t>(capacity);
    const int result = DecoderStep(&s);
    out->resize(s.totalOut);
    DecoderEnd(&s);
    return result;
}

// Data ending in a run of exactly four (or 259 = 255 + 4) equal bytes end
// in a count byte of 0, which writes nothing: output space of exactly the
// data's size must still take the block, and the stream, to their end.
TEST(DecoderBlock, FinishesWithOutputSpaceOfExactlyTheDataSize) {
    for (const std::size_t run : {4u, 5u, 259u, 260u, 514u}) {
        for (const bool randomised : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "run " << run << (randomised ? ", randomised" : ""));
            Bytes data = VariedBytes(3600, 11);
            data.insert(data.end(), run, 0);
            Bytes twice = data;
            twice.insert(twice.end(), data.begin(), data.end());
            Bytes out;
            EXPECT_EQ(StepWithOutputSpace(BuildStream({BlockOf(data, randomised)}), data.size(), &out),
                      CodecStreamEnd);
            EXPECT_EQ(out, data);
            // The first block ends exactly where the space does; the next one waits.
            const Bytes two = BuildStream({BlockOf(data, randomised), BlockOf(data, randomised)});
            EXPECT_EQ(StepWithOutputSpace(two, data.size(), &out), CodecOk);
            EXPECT_EQ(out, data);
            EXPECT_EQ(StepWithOutputSpace(two, twice.size(), &out), CodecStreamEnd);
            EXPECT_EQ(out, twice);
        }
    }
}

TEST(DecoderBlock, AlteredBlockCrcDeliversTheBlockThenFails) {
    const Bytes first = VariedBytes(500, 1);
    BlockSpec bad = BlockOf(first);
    bad.crc ^= 0x00010000;
    const DecodeRun run = Decode(BuildStream({bad, BlockOf(VariedBytes(500, 2))}));
    EXPECT_EQ(run.result, CodecDataError);
    EXPECT_EQ(run.output, first);
}

TEST(DecoderBlock, RejectsInconsistentBlockContents) {
    BlockSpec originPastEnd = BlockOf({'a', 'b', 'c'});
    originPastEnd.origin = 3;
    BlockSpec fourWithoutCount;
    fourWithoutCount.blockBytes = {'x', 'a', 'a', 'a', 'a'};
    fourWithoutCount.crc = BlockCrc({'x', 'a', 'a', 'a', 'a'});
    for (const BlockSpec& block : {originPastEnd, fourWithoutCount}) {
        const DecodeRun run = Decode(BuildStream({block}));
        EXPECT_EQ(run.result, CodecDataError);
        EXPECT_LE(run.output.size(), 5u);
    }
}

// Streams that go wrong inside a block's fields: the stream header and the
// block's signature, CRC, randomised bit and origin pointer, then `rest`,
// then `paddingBytes` zero bytes, enough that the error is not a wait for
// input.
Bytes BlockWith(const std::function<void(BitString&)>& rest, int paddingBytes = 4) {
    BitString bits;
    bits.PutBytes({'N', 'X', 'Q', '1', 0x4E, 0x58, 0x51, 0x44, 0x56, 0x55});
    bits.Put(0, 32);
    bits.Put(0, 1);
    bits.Put(0, 24);
    rest(bits);
    for (int i = 0; i < paddingBytes; ++i) bits.Put(0, 8);
    return bits.Finish();
}

// Byte values 0 .. u-1 occur (u = lengths.size() - 2); two tables with the
// given code lengths, one selector per `groups`.
std::function<void(BitString&)> Tables(const std::vector<int>& lengths, int groups, std::function<void(BitString&)> symbols) {
    return [=](BitString& bits) {
        const int usedBytes = static_cast<int>(lengths.size()) - 2;
        bits.Put(0x8000, 16);
        bits.Put(static_cast<std::uint32_t>(0xFFFF0000u >> usedBytes) & 0xFFFF, 16);
        bits.Put(2, 3);
        bits.Put(static_cast<std::uint32_t>(groups), 15);
        for (int g = 0; g < groups; ++g) bits.Put(0, 1);
        for (int t = 0; t < 2; ++t) PutCodeLengths(bits, lengths);
        symbols(bits);
    };
}

// Every code `length` bits long.
std::function<void(BitString&)> Tables(int usedBytes, int groups, int length, std::function<void(BitString&)> symbols) {
    return Tables(std::vector<int>(usedBytes + 2, length), groups, std::move(symbols));
}

std::function<void(BitString&)> Repeat(int times, std::uint32_t code, int bits) {
    return [=](BitString& out) {
        for (int i = 0; i < times; ++i) out.Put(code, bits);
    };
}

TEST(DecoderBlock, RejectsEveryBadField) {
    const struct {
        const char* name;
        std::function<void(BitString&)> fields;
    } cases[] = {
        {"no byte value occurs", [](BitString& b) { b.Put(0, 16); }},
        {"one table", [](BitString& b) { b.Put(0x8000, 16); b.Put(0x8000, 16); b.Put(1, 3); }},
        {"seven tables", [](BitString& b) { b.Put(0x8000, 16); b.Put(0x8000, 16); b.Put(7, 3); }},
        {"no selectors", [](BitString& b) { b.Put(0x8000, 16); b.Put(0x8000, 16); b.Put(2, 3); b.Put(0, 15); }},
        {"18003 selectors", [](BitString& b) { b.Put(0x8000, 16); b.Put(0x8000, 16); b.Put(2, 3); b.Put(18003, 15); }},
        {"selector past the table count",
         [](BitString& b) { b.Put(0x8000, 16); b.Put(0x8000, 16); b.Put(2, 3); b.Put(1, 15); b.Put(3, 2); }},
        {"start length 0",
         [](BitString& b) { b.Put(0x8000, 16); b.Put(0x8000, 16); b.Put(2, 3); b.Put(1, 15); b.Put(0, 1); b.Put(0, 5); }},
        {"length above 20",
         [](BitString& b) {
             b.Put(0x8000, 16); b.Put(0x8000, 16); b.Put(2, 3); b.Put(1, 15); b.Put(0, 1);
             b.Put(20, 5); b.Put(2, 2);
         }},
        {"length down to 0",
         [](BitString& b) {
             b.Put(0x8000, 16); b.Put(0x8000, 16); b.Put(2, 3); b.Put(1, 15); b.Put(0, 1);
             b.Put(1, 5); b.Put(3, 2);
         }},
        // One byte value: RUNA 00, RUNB 01, end of block 10; 11 is no code.
        {"code outside the alphabet", Tables(1, 1, 2, Repeat(1, 3, 2))},
        {"run longer than the block", Tables(1, 1, 2, Repeat(17, 1, 2))},
        {"empty block", Tables(1, 1, 2, Repeat(1, 2, 2))},
        // Two byte values: symbol 2 (10) moves the second value to the front.
        {"more groups than selectors", Tables(2, 1, 2, Repeat(51, 2, 2))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stream = BlockWith(c.fields);
        const DecodeRun whole = Decode(stream);
        EXPECT_EQ(whole.result, CodecDataError);
        EXPECT_TRUE(whole.output.empty());
        EXPECT_EQ(Decode(stream, 1, 1).result, CodecDataError);
    }
}

// Blocks whose codes range from 1 to 20 bits, so that the lookups see run
// digits, list positions and the end of the block settled together, apart,
// and across the lookup's window. Six blocks in a row: the first are decoded
// group by group from a window that holds them, the last symbol by symbol,
// and a byte-at-a-time feed takes every block symbol by symbol.
TEST(DecoderBlock, DecodesCodesOfEveryLength) {
    // Bytes with runs of at most three, so that the block's bytes are the
    // data's and its alphabet is known: `values` values, each once and then
    // skewed towards the first.
    const auto skewed = [](std::size_t n, int values, std::uint32_t seed) {
        Bytes out;
        for (int value = 0; value < values; ++value) out.push_back(static_cast<std::uint8_t>('a' + value));
        while (out.size() < n) {
            seed = seed * 1103515245u + 12345u;
            int value = 0;
            while (value < values - 1 && ((seed >> (10 + value)) & 1) != 0) ++value;
            const std::size_t repeat = 1 + (seed >> 28) % 3;
            if (!out.empty() && out.back() == 'a' + value) continue;
            out.insert(out.end(), repeat, static_cast<std::uint8_t>('a' + value));
        }
        out.resize(n);
        return out;
    };
    // Lengths of RUNA, RUNB, the list positions 1, 2, ... and the end of block.
    std::vector<int> ladder = {2, 3, 1};
    for (int length = 4; length <= 20; ++length) ladder.push_back(length);
    ladder.push_back(20);
    const struct {
        const char* name;
        Bytes data;
        std::vector<int> lengths;
    } cases[] = {
        {"one-bit run digits, a 20-bit end of block", skewed(3000, 2, 5), {1, 2, 3, 20}},
        {"long run digits, short list positions", skewed(3000, 2, 6), {20, 20, 1, 2}},
        {"every length from 1 to 20", skewed(3000, 19, 7), ladder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BlockSpec block = BlockOf(c.data);
        ASSERT_EQ(RunLengthEncode(c.data), c.data);
        block.codeLengths = c.lengths;
        const Bytes stream = BuildStream(std::vector<BlockSpec>(6, block));
        Bytes expected;
        for (int i = 0; i < 6; ++i) expected.insert(expected.end(), c.data.begin(), c.data.end());
        for (const std::size_t inChunk : {kWholeBuffer, std::size_t{1}}) {
            const DecodeRun run = Decode(stream, inChunk);
            EXPECT_EQ(run.result, CodecStreamEnd);
            EXPECT_EQ(run.output, expected);
        }
    }
}

// Bad symbols where the window holds whole groups (the stream goes on for
// a few hundred bytes): the group-at-a-time decoding must fail alike, and
// alike with the symbol-at-a-time decoding of a byte-at-a-time feed.
TEST(DecoderBlock, RejectsBadSymbolsInsideWholeGroups) {
    // One byte value: RUNA 0, RUNB 10, end of block 11 followed by 18 zeros;
    // twenty 1-bits are no code. Two: the list position 1 is 110.
    const std::vector<int> one = {1, 2, 20};
    const std::vector<int> two = {1, 2, 3, 20};
    const auto runOf = [](std::uint32_t run) {
        return [run](BitString& b) {
            for (std::uint32_t left = run; left > 0;) {
                const std::uint32_t digit = (left & 1) ? 1 : 2;  // RUNA 0, RUNB 10
                if (digit == 1) b.Put(0, 1); else b.Put(2, 2);
                left = (left - digit) / 2;
            }
        };
    };
    const struct {
        const char* name;
        std::function<void(BitString&)> fields;
    } cases[] = {
        {"no code after run digits", Tables(one, 1, [](BitString& b) { b.Put(0, 1); b.Put(2, 2); b.Put(0xFFFFF, 20); })},
        {"no code first in a group", Tables(two, 2, [](BitString& b) {
             for (int i = 0; i < 50; ++i) b.Put(6, 3);
             b.Put(0xFFFFF, 20);
         })},
        {"run past the block", Tables(one, 1, [](BitString& b) { for (int i = 0; i < 17; ++i) b.Put(2, 2); })},
        {"list position past a full block", Tables(two, 1, [&](BitString& b) { runOf(100000)(b); b.Put(6, 3); })},
        {"more groups than selectors", Tables(two, 1, [](BitString& b) { for (int i = 0; i < 51; ++i) b.Put(6, 3); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stream = BlockWith(c.fields, 300);
        const DecodeRun whole = Decode(stream);
        EXPECT_EQ(whole.result, CodecDataError);
        EXPECT_TRUE(whole.output.empty());
        EXPECT_EQ(Decode(stream, 1).result, CodecDataError);
    }
}

// A code that is no code, as the last bits of the input: an error once its
// 20 bits are there, a wait for input while they are not.
TEST(DecoderBlock, NoCodeAtTheEndOfTheInput) {
    const Bytes stream = BlockWith(Tables({1, 2, 20}, 1, [](BitString& b) {
        b.Put(0, 1);
        b.Put(0xFFFFF, 20);
    }), 0);
    EXPECT_EQ(Decode(stream).result, CodecDataError);
    const Bytes cut(stream.begin(), stream.end() - 2);
    const DecodeRun waiting = Decode(cut);
    EXPECT_EQ(waiting.result, CodecOk);
    EXPECT_EQ(waiting.totalIn, cut.size());
}

TEST(DecoderBlock, BlockFullIsDataError) {
    // 100000 positions from one run, then one more byte.
    const Bytes stream = BlockWith(Tables(2, 40, 2, [](BitString& b) {
        std::uint32_t run = 100000;  // bijective base 2: RUNA = 1, RUNB = 2
        while (run > 0) {
            const std::uint32_t digit = (run & 1) ? 1 : 2;
            b.Put(digit - 1, 2);
            run = (run - digit) / 2;
        }
        b.Put(2, 2);
    }));
    EXPECT_EQ(Decode(stream).result, CodecDataError);
}

TEST(DecoderBlock, ErrorIsRepeatedOnLaterCalls) {
    const Bytes stream = BlockWith([](BitString& b) { b.Put(0, 16); });
    CodecStream s;
    ASSERT_EQ(DecoderInit(&s), CodecOk);
    s.nextIn = stream.data();
    s.availIn = static_cast<std::uint32_t>(stream.size());
    EXPECT_EQ(DecoderStep(&s), CodecDataError);
    const std::uint32_t totalIn = s.totalIn;
    EXPECT_EQ(DecoderStep(&s), CodecDataError);
    EXPECT_EQ(s.totalIn, totalIn);
    EXPECT_EQ(DecoderEnd(&s), CodecOk);
}

}  // namespace
}  // namespace norix::testing
