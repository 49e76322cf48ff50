// The encoder of one block: sorts a block that the intake cut and writes its
// fields, from its signature to its last symbol. It owns just a block's
// working state (the sort's arrays, the symbol frequencies and the Huffman
// tables) and knows nothing of the stream around the block: the stream
// encoder (encoder.h) runs one for its blocks, and the parallel encoder one
// per thread.
#pragma once

#include <cstdint>

#include "codec/stream/bit_writer.h"
#include "codec/stream/block_sort.h"
#include "codec/stream/codec_allocator.h"
#include "codec/stream/encoder_entropy.h"
#include "codec/stream/format_constants.h"

namespace norix::codec {

// Bytes of the coding area, where a block's bits are assembled.
inline std::uint32_t CodingCapacityFor(std::uint32_t maxBlockLength) {
    return 2 * (maxBlockLength + format::kOvershoot);
}

class BlockEncoder {
public:
    // Takes the sort's arrays for blocks of up to 100000 × blockSize bytes,
    // with the work budget of `workFactor` (1 to 250). CodecOk or
    // CodecMemError; Release frees what was taken, either way.
    int Allocate(const CodecAllocator& allocator, int blockSize, int workFactor);
    void Release(const CodecAllocator& allocator);

    // Sorts the `length` bytes (1 to the block size's positions) at `block`,
    // which has kOvershoot bytes of room after them for the sort. A block
    // that is randomised is changed in place and `used` rebuilt from it. The
    // block and `used` must stay until Write.
    void Sort(unsigned char* block, std::uint32_t length, bool* used);

    // Free from a Sort until the next one: where the caller may assemble the
    // sorted block's bits (CodingCapacityFor bytes).
    unsigned char* CodingArea() { return reinterpret_cast<unsigned char*>(cache_); }

    // Writes the sorted block's fields, from its signature on, with its
    // finished CRC.
    void Write(BitWriter& bits, std::uint32_t blockCrc);

    // Sort and Write, from an empty bit buffer into the coding area. Returns
    // the number of bits, the last byte padded with 0 bits; 0 if they did not
    // fit the coding area.
    std::uint64_t Encode(unsigned char* block, std::uint32_t length, bool* used, std::uint32_t blockCrc);

private:
    // The byte maps, tables, selectors and symbols, after the sort.
    void WriteBody(BitWriter& bits);

    std::uint32_t maxBlockLength_ = 0;
    int workFactor_ = 0;

    // The sort's arrays, allocated through the allocator: the cache of
    // partial sort results (then the coding area), the sorted rotations
    // (then the block's symbols) and the bucket table.
    std::uint16_t* cache_ = nullptr;     // maxBlockLength + kOvershoot entries
    std::uint32_t* position_ = nullptr;  // maxBlockLength entries
    std::uint32_t* buckets_ = nullptr;   // 65537 entries

    // The block being coded, as Sort found it.
    unsigned char* block_ = nullptr;
    std::uint32_t length_ = 0;
    bool* used_ = nullptr;
    std::uint32_t origin_ = 0;
    bool randomised_ = false;

    std::uint32_t symbolFrequency_[format::kMaxAlphabetSize] = {};
    HuffmanTables tables_ = {};
    QuicksortFrame quicksortStack_[blocksort::kQuicksortStackCapacity] = {};
};

}  // namespace norix::codec
