#include "tests/codec/encoder/encoder_test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "codec/stream/codec_stream.h"

namespace norix::testing {

using namespace norix::codec;

Bytes Compress(const Bytes& input, int blockSize, int workFactor, std::uint32_t inputChunk,
               std::uint32_t outputChunk) {
    CodecStream stream;
    EXPECT_EQ(EncoderInit(&stream, blockSize, workFactor), CodecOk);
    Bytes out;
    unsigned char window[1 << 16];
    const std::uint32_t outLimit = outputChunk == 0 ? sizeof window : outputChunk;
    auto drain = [&] {
        out.insert(out.end(), window, window + (outLimit - stream.availOut));
        stream.nextOut = window;
        stream.availOut = outLimit;
    };
    stream.nextOut = window;
    stream.availOut = outLimit;

    std::size_t offset = 0;
    if (inputChunk != 0) {
        while (offset < input.size()) {
            const std::uint32_t n =
                static_cast<std::uint32_t>(std::min<std::size_t>(inputChunk, input.size() - offset));
            stream.nextIn = input.data() + offset;
            stream.availIn = n;
            while (stream.availIn > 0) {
                EXPECT_EQ(EncoderStep(&stream, CodecRun), CodecRunOk);
                drain();
            }
            offset += n;
        }
    }
    stream.nextIn = input.data() + offset;
    stream.availIn = static_cast<std::uint32_t>(input.size() - offset);
    int rc;
    do {
        rc = EncoderStep(&stream, CodecFinish);
        drain();
    } while (rc == CodecFinishOk);
    EXPECT_EQ(rc, CodecStreamEnd);
    EXPECT_EQ(stream.totalIn, input.size());
    EXPECT_EQ(stream.totalOut, out.size());
    EXPECT_EQ(EncoderEnd(&stream), CodecOk);
    return out;
}

Bytes Decompress(const Bytes& compressed, int* result) {
    CodecStream stream;
    *result = DecoderInit(&stream);
    if (*result != CodecOk) return {};
    Bytes out;
    unsigned char window[1 << 16];
    stream.nextIn = compressed.data();
    stream.availIn = static_cast<std::uint32_t>(compressed.size());
    do {
        stream.nextOut = window;
        stream.availOut = sizeof window;
        *result = DecoderStep(&stream);
        out.insert(out.end(), window, window + (sizeof window - stream.availOut));
    } while (*result == CodecOk && (stream.availIn > 0 || stream.availOut == 0));
    DecoderEnd(&stream);
    return out;
}

namespace {

std::uint32_t NextRandom(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

}  // namespace

// Words of one to three syllables with a skewed choice, like prose: common
// words repeat, but rotations soon differ, as they do in real text.
Bytes SampleText(std::size_t size, std::uint32_t seed) {
    static const char* const kSyllables[] = {
        "the", "in", "set", "up", "co", "pay", "load", "mem", "ber", "work", "space", "fold",
        "er", "li", "bra", "ry", "lan", "gu", "age", "ar", "chive", "pro", "duct", "win"};
    constexpr std::uint32_t kCount = sizeof kSyllables / sizeof kSyllables[0];
    Bytes text;
    std::uint32_t state = seed;
    while (text.size() < size) {
        const std::uint32_t syllables = 1 + NextRandom(state) % 3;
        for (std::uint32_t k = 0; k < syllables; ++k) {
            const std::uint32_t a = NextRandom(state) % kCount, b = NextRandom(state) % kCount;
            const char* syllable = kSyllables[a < b ? a : b];
            text.insert(text.end(), syllable, syllable + std::strlen(syllable));
        }
        const std::uint32_t r = NextRandom(state) % 24;
        if (r == 0) text.insert(text.end(), {'.', '\n'});
        else if (r == 1) text.insert(text.end(), {',', ' '});
        else if (r == 2) text.insert(text.end(), {' ', static_cast<std::uint8_t>('0' + NextRandom(state) % 10), ' '});
        else text.push_back(' ');
    }
    text.resize(size);
    return text;
}

// Records of small little-endian numbers with some noise: skewed but broad
// byte statistics, like object code or tables.
Bytes SampleBinary(std::size_t size, std::uint32_t seed) {
    Bytes data;
    std::uint32_t state = seed;
    std::uint32_t counter = 0;
    while (data.size() < size) {
        counter += NextRandom(state) % 64;
        const std::uint32_t noise = NextRandom(state);
        const std::uint8_t record[8] = {
            static_cast<std::uint8_t>(counter), static_cast<std::uint8_t>(counter >> 8),
            static_cast<std::uint8_t>(counter >> 16), 0,
            static_cast<std::uint8_t>(noise % 7 == 0 ? noise >> 8 : 0x90),
            static_cast<std::uint8_t>(noise >> 16), 0xE8, static_cast<std::uint8_t>(noise % 5)};
        data.insert(data.end(), record, record + 8);
    }
    data.resize(size);
    return data;
}

Bytes EveryByteValue(std::size_t size) {
    Bytes data(size);
    std::uint32_t state = 7;
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(i % 3 == 0 ? i % 256 : NextRandom(state));
    return data;
}

Bytes Repeat(const char* pattern, std::size_t size) {
    const std::size_t length = std::strlen(pattern);
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(pattern[i % length]);
    return data;
}

bool FirstBlockRandomised(const Bytes& stream) { return (stream.at(14) & 0x80) != 0; }

}  // namespace norix::testing
