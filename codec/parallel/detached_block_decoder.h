// Decoding single blocks away from their stream, for the parallel decoder:
// the block that starts at a given bit of some compressed bytes, decoded with
// the stream's block size by a block decoder whose memory is reused block
// after block. What comes back is the block's output, or why it is no block
// (or needs more bytes than it was given), and where the block ended.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/stream/block_decoder.h"
#include "codec/stream/codec_stream.h"
#include "codec/stream/output_progress.h"

namespace norix::codec {

// The bytes from a block's signature on.
struct BlockInput {
    const unsigned char* bytes = nullptr;
    std::size_t count = 0;
    std::uint64_t base = 0;        // byte position of bytes[0] in the caller's count
    std::uint64_t startBit = 0;    // where the signature starts, counted like `base`
    int blockSize = 0;             // the stream's, 1 to 9
};

enum class BlockDecodeStatus { Done, NeedsMore, Failed };

// What a decode leaves beside the block's output area: the output itself
// when it fits, else the block's walked bytes, for which the first run-length
// stage is undone only as the block is read, so that a block of long runs
// takes no more memory than any other.
struct DecodedBlock {
    int failure = CodecOk;          // why the block failed
    std::uint64_t endBit = 0;       // first bit after the block, counted like `base`
    std::uint32_t crc = 0;          // the block CRC, stored and computed alike
    std::uint32_t size = 0;         // bytes held in the area
    bool walked = false;            // they are the walked bytes
    bool randomised = false;
    std::uint64_t expandedSize = 0; // the bytes the block puts out
};

// Bytes of a block's output area in a stream of this block size.
std::size_t BlockOutputRoom(int blockSize);

class DetachedBlockDecoder {
public:
    DetachedBlockDecoder() = default;
    ~DetachedBlockDecoder();
    DetachedBlockDecoder(const DetachedBlockDecoder&) = delete;
    DetachedBlockDecoder& operator=(const DetachedBlockDecoder&) = delete;

    // Decodes the block at input.startBit into `area` (BlockOutputRoom bytes,
    // which serve the decoder as its byte area on the way) and returns Done
    // when its CRC matches; NeedsMore when the input ended inside it; Failed,
    // with block.failure, otherwise. The decoder takes its memory from the
    // process heap at the first block, and again when the block size changes.
    BlockDecodeStatus Decode(const BlockInput& input, unsigned char* area, DecodedBlock& block);

private:
    // True when the block decoder stands at the field after the block's
    // signature; else *status says why not.
    bool StartAtBlock(const BlockInput& input, DecodedBlock& block, BlockDecodeStatus* status);
    BlockDecodeStatus DecodeWithArea(const BlockInput& input, unsigned char* area, DecodedBlock& block);
    // Puts the walked block through the output stage into the area, for its
    // CRC and size, and keeps the output if it fits.
    BlockDecodeStatus CheckBlock(unsigned char* area, std::size_t room, DecodedBlock& block);

    BlockDecoder decoder_;
    int blockSize_ = 0;  // what the decoder's memory is set up for; 0: nothing
    // The input window of the block being decoded, and its bits.
    const unsigned char* next_ = nullptr;
    std::uint32_t avail_ = 0;
    std::uint32_t taken_ = 0;
    BitBuffer bits_;
};

// Puts out a decoded block's bytes from its area, a piece at a time, in order.
class DecodedBlockReader {
public:
    DecodedBlockReader(const unsigned char* area, const DecodedBlock& block) : area_(area), block_(&block) {
        progress_.mask.Reset();
    }

    // Fills `count` bytes at `out`; the block must hold that many more.
    void Read(unsigned char* out, std::size_t count);

private:
    const unsigned char* area_;
    const DecodedBlock* block_;
    OutputProgress progress_;  // through the walked bytes, or `taken` of the output held
};

}  // namespace norix::codec
