#include "tests/support/sample_data.h"

#include <cstring>
#include <initializer_list>

namespace norix::testing {
namespace {

std::uint32_t NextRandom(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

}  // namespace

Bytes TextLike(std::size_t size, std::uint32_t seed) {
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

Bytes BinaryLike(std::size_t size, std::uint32_t seed) {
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

Bytes Incompressible(std::size_t size, std::uint32_t seed) {
    Bytes out(size);
    std::uint64_t state = 88172645463325252ull ^ (static_cast<std::uint64_t>(seed) << 32);
    for (auto& b : out) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        b = static_cast<std::uint8_t>(state >> 32);
    }
    return out;
}

Bytes RandomBytes(std::size_t size, std::uint32_t seed, int alphabet) {
    Bytes data(size);
    for (auto& b : data) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>((seed >> 16) % static_cast<std::uint32_t>(alphabet));
    }
    return data;
}

Bytes Runs(std::size_t size) {
    Bytes out;
    for (std::size_t i = 0; out.size() < size; ++i)
        out.insert(out.end(), (i * 37) % 700 + 1, static_cast<std::uint8_t>(i % 3));
    out.resize(size);
    return out;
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

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace norix::testing
