// Reads the format's MSB-first bit fields: BitReader from the caller's input
// window, taking bytes one at a time and only while a field still lacks
// bits, so the bytes after a stream's last field are never consumed; PeekBits
// from bytes already at hand, at any bit position.
#pragma once

#include <cstdint>

#include "codec/stream/codec_stream.h"

namespace norix::codec {

// Live bits are the low `count` bits of `bits`; the next bit to read is the
// highest of them. Never more than 63 live bits.
struct BitBuffer {
    std::uint64_t bits = 0;
    int count = 0;
};

// The input fields of a caller's record (a stream's, or a block decoder's
// own): the next byte, the bytes left, the bytes taken so far.
struct InputWindow {
    const unsigned char*& next;
    std::uint32_t& avail;
    std::uint32_t& total;
};

inline InputWindow InputOf(CodecStream& stream) { return {stream.nextIn, stream.availIn, stream.totalIn}; }

class BitReader {
public:
    BitReader(BitBuffer& buffer, InputWindow input) : buffer_(buffer), input_(input) {}

    // True once `n` (at most 32) bits are live. False when the input ran out
    // first; every input byte has then been taken into the buffer, and the
    // same call with more input carries on where this one stopped.
    bool Fill(int n) {
        while (buffer_.count < n) {
            if (input_.avail == 0) return false;
            buffer_.bits = (buffer_.bits << 8) | *input_.next;
            ++input_.next;
            --input_.avail;
            ++input_.total;
            buffer_.count += 8;
        }
        return true;
    }

    // Removes and returns the next `n` (1 to 32) bits; they must be live.
    std::uint32_t Take(int n) {
        buffer_.count -= n;
        return static_cast<std::uint32_t>((buffer_.bits >> buffer_.count) & ((std::uint64_t{1} << n) - 1));
    }

    // Fill and Take in one: false leaves the field unread for the next call.
    bool Read(int n, std::uint32_t* value) {
        if (!Fill(n)) return false;
        *value = Take(n);
        return true;
    }

private:
    BitBuffer& buffer_;
    InputWindow input_;
};

// The `count` (1 to 57) bits that start `bit` bits into `bytes`, which must
// hold them.
inline std::uint64_t PeekBits(const unsigned char* bytes, std::uint64_t bit, int count) {
    const unsigned char* p = bytes + bit / 8;
    const int skip = static_cast<int>(bit % 8);
    const int spanned = (skip + count + 7) / 8;
    std::uint64_t value = 0;
    for (int i = 0; i < spanned; ++i) value = (value << 8) | p[i];
    return (value >> (8 * spanned - skip - count)) & ((std::uint64_t{1} << count) - 1);
}

}  // namespace norix::codec
