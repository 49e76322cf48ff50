// The encoder's per-stream state, behind CodecStream::state.
#pragma once

#include <cstdint>

#include "codec/stream/bit_writer.h"
#include "codec/stream/block_sort.h"
#include "codec/stream/block_sort_constants.h"
#include "codec/stream/format_constants.h"
#include "codec/stream/huffman_encode_tables.h"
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
    unsigned char* block;          // capacity + 20 bytes
    std::uint16_t* secondary;      // capacity + 20: sort cache, then the compressed block
    std::uint32_t* position;       // capacity: sorted rotations, then the block's symbols
    std::uint32_t* buckets;        // 65537

    int blockSize;
    std::uint32_t capacity;        // 100000 x block size
    std::uint32_t fillLimit;       // capacity - 19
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
inline std::uint32_t CompressedCapacityFor(std::uint32_t capacity) {
    return 2 * (capacity + format::kOvershoot);
}

inline unsigned char* CompressedBytes(EncoderState& s) {
    return reinterpret_cast<unsigned char*>(s.secondary);
}

}  // namespace norix::codec
