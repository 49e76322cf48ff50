// The first run-length stage: input bytes enter a block here. Runs of 4 to
// 255 equal bytes are stored as four bytes and a count of the rest; the block
// CRC covers the input bytes as each run is closed into the block. The
// intake writes into a block area its caller hands it, block after block, so
// that a block is cut where it will be sorted; a run pending at the end of
// one block carries over into the next.
#pragma once

#include <cstdint>

namespace norix::codec {

// Run byte value meaning "no pending run".
constexpr std::uint32_t kNoRunByte = 256;

class BlockIntake {
public:
    // Blocks of up to `maxBlockLength` positions, closed once they reach
    // their fill limit.
    explicit BlockIntake(std::uint32_t maxBlockLength);

    // Starts the next block, empty, in `block` (maxBlockLength + kOvershoot
    // bytes); no byte value used yet.
    void StartBlock(unsigned char* block);

    // Appends input bytes while the block is below its fill limit, at most
    // `count`; returns how many were taken. A block therefore ends at most 4
    // bytes past the limit (one closed run).
    std::uint32_t Append(const unsigned char* in, std::uint32_t count);

    // The block has reached its fill limit: the encoder closes it before it
    // looks at more input.
    bool Full() const { return length_ >= fillLimit_; }

    // Closes the pending run, if any, into the block, at the end of the input.
    void FlushRun();
    bool RunPending() const { return runByte_ != kNoRunByte; }

    unsigned char* Bytes() const { return block_; }
    std::uint32_t Length() const { return length_; }
    // The byte values of the block; the sort rebuilds them when it
    // randomises the block.
    bool* Used() { return used_; }
    const bool* Used() const { return used_; }
    // The CRC of the input bytes closed into the block, finished.
    std::uint32_t Crc() const { return ~crc_; }

private:
    unsigned char* block_ = nullptr;
    std::uint32_t fillLimit_;
    std::uint32_t runByte_ = kNoRunByte;
    std::uint32_t runLength_ = 0;
    std::uint32_t length_ = 0;
    std::uint32_t crc_;
    bool used_[256] = {};
};

}  // namespace norix::codec
