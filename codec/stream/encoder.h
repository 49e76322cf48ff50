// The encoder's internal header: the state of one encoding stream and its
// stages. Input enters the block through the first run-length stage
// (encoder_intake.cpp); a full block is sorted (block_sort.h), turned into
// symbols and Huffman tables (encoder_entropy.h) and written out by the block
// writer (encoder_block.cpp).
#pragma once

#include <cstdint>

#include "codec/stream/bit_writer.h"
#include "codec/stream/block_sort.h"
#include "codec/stream/encoder_entropy.h"
#include "codec/stream/format_constants.h"
#include "codec/stream/stream_state.h"

namespace norix::codec {

enum class EncoderMode : std::uint8_t { Running, Finishing, Idle };

// Run byte value meaning "no pending run".
constexpr std::uint32_t kNoRunByte = 256;

struct EncoderState {
    StreamStateHead head;  // must stay first
    EncoderMode mode;
    bool outputState;              // copying a compressed block out, else filling a block
    std::uint32_t expectedInput;   // input still to consume while finishing

    // The four block-sized arrays, allocated through the stream's hooks.
    unsigned char* block;          // maxBlockLength + 20 bytes
    std::uint16_t* secondary;      // maxBlockLength + 20: sort cache, then the compressed block
    std::uint32_t* position;       // maxBlockLength: sorted rotations, then the block's symbols
    std::uint32_t* buckets;        // 65537

    int blockSize;
    std::uint32_t maxBlockLength;  // positions: 100000 x block size
    std::uint32_t fillLimit;       // maxBlockLength - 19
    int workFactor;

    std::uint32_t origin;
    bool randomised;

    std::uint32_t runByte;         // kNoRunByte when no run is pending
    std::uint32_t runLength;
    std::uint32_t blockLength;

    std::uint32_t compressedLength;
    std::uint32_t copyPosition;
    std::uint32_t compressedCapacity;  // bytes of the secondary array a block may fill
    int failure;                       // CodecOk, or the code every later step repeats

    bool used[256];

    BitWriter bits;
    std::uint32_t blockCrc;
    std::uint32_t combinedCrc;
    int blockNumber;

    std::uint32_t symbolCount;
    std::uint32_t symbolFrequency[format::kMaxAlphabetSize];
    HuffmanTables tables;

    QuicksortFrame quicksortStack[blocksort::kQuicksortStackCapacity];
};

// Bytes of the secondary array, where each compressed block is assembled.
inline std::uint32_t CompressedCapacityFor(std::uint32_t maxBlockLength) {
    return 2 * (maxBlockLength + format::kOvershoot);
}

inline unsigned char* CompressedBytes(EncoderState& s) {
    return reinterpret_cast<unsigned char*>(s.secondary);
}

// The intake (encoder_intake.cpp): the first run-length stage. Runs of 4 to
// 255 equal bytes are stored as four bytes and a count of the rest; the block
// CRC covers the input bytes as each run is closed into the block.

// Appends input bytes while the block is below its fill limit, at most
// `count`; returns how many were taken. A block therefore ends at most 4 bytes
// past the limit (one closed run).
std::uint32_t AppendInputBytes(EncoderState& s, const unsigned char* in, std::uint32_t count);

// Closes the pending run, if any, before the last block is compressed.
void FlushRun(EncoderState& s);

// Starts the next block: number + 1, empty, no byte value used.
void PrepareNewBlock(EncoderState& s);

inline bool RunPending(const EncoderState& s) { return s.runByte != kNoRunByte; }

// The block writer (encoder_block.cpp).

// Sorts, codes and writes the current block (if not empty) to the start of
// the secondary array; `last` adds the end-of-stream marker and flushes.
// False when the compressed block did not fit its area (never expected).
bool CompressBlock(EncoderState& s, bool last);

// For encoders that share out the blocks of one stream: the bits of one block
// (from its signature to its last symbol), written from an empty bit buffer
// into the secondary array of `s`, whose own stream takes no part. `bytes`
// are the block after the first run-length stage (1 to maxBlockLength),
// `used` its byte values, `blockCrc` its finished CRC. Returns the number of
// bits; the last byte is padded with 0 bits. 0 if they did not fit.
std::uint64_t CompressDetachedBlock(EncoderState& s, const unsigned char* bytes, std::uint32_t length,
                                    const bool* used, std::uint32_t blockCrc);

}  // namespace norix::codec
