// Encoding the blocks of one stream apart from the stream, for a writer that
// shares them out: the intake cuts the input into blocks exactly as the
// one-stream encoder cuts them, and a block encoder codes one cut block into
// its bits, from its signature to its last symbol. The writer puts the
// stream header, the blocks' bits in order and the stream end around them
// (stream_framing.h), and so writes the one-stream encoder's stream.
#pragma once

#include <cstdint>

#include "codec/stream/codec_stream.h"

namespace norix::codec {

struct EncoderState;

// An encoder stream, ended with its owner.
class EncoderStream {
public:
    EncoderStream(int blockSize, int workFactor);
    ~EncoderStream();
    EncoderStream(const EncoderStream&) = delete;
    EncoderStream& operator=(const EncoderStream&) = delete;

    // False when there was no memory for it.
    bool Ready() const { return init_ == CodecOk; }
    EncoderState& State() { return *static_cast<EncoderState*>(stream_.state); }
    const EncoderState& State() const { return *static_cast<const EncoderState*>(stream_.state); }

private:
    CodecStream stream_;
    int init_ = CodecMemError;
};

// The first run-length stage and the block CRC. Its encoder's sorting arrays
// are never touched and take no memory pages.
class BlockIntake {
public:
    explicit BlockIntake(int blockSize);
    bool Ready() const { return encoder_.Ready(); }

    // Takes input bytes into the block while it is below its fill limit, at
    // most `count`; returns how many it took.
    std::uint32_t Append(const unsigned char* in, std::uint32_t count);
    // The block has reached its fill limit: the one-stream encoder closes it
    // before it looks at more input.
    bool Full() const;
    // Closes the pending run into the block, at the end of the input.
    void FlushRun();

    // The block after the first run-length stage, its byte values and its
    // finished CRC.
    const unsigned char* Bytes() const;
    std::uint32_t Length() const;
    const bool* Used() const;
    std::uint32_t Crc() const;

    // Starts the next block, empty; a pending run carries over into it.
    void StartNextBlock();

private:
    EncoderStream encoder_;
};

class BlockEncoder {
public:
    BlockEncoder(int blockSize, int workFactor) : encoder_(blockSize, workFactor) {}
    bool Ready() const { return encoder_.Ready(); }

    // Sorts and codes a block that the intake cut (`length` 1 to the block
    // size's positions), from an empty bit buffer. Returns the number of
    // bits, which Bits() then holds with the last byte padded with 0 bits; 0
    // if they did not fit the coding area.
    std::uint64_t Encode(const unsigned char* bytes, std::uint32_t length, const bool* used, std::uint32_t blockCrc);
    const unsigned char* Bits();

private:
    EncoderStream encoder_;
};

}  // namespace norix::codec
