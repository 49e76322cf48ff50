// Hand-built streams for cases the bzip2 peer never writes: randomised
// blocks, corrupt fields, and blocks of chosen content. The block sort is done
// the slow, obvious way and every symbol gets one fixed code length.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/bzip2_peer.h"

namespace norix::testing {

class BitString {
public:
    void Put(std::uint32_t value, int bits);
    void PutBytes(const Bytes& bytes);
    Bytes Finish() const;  // padded with 0 bits to a byte boundary

private:
    std::vector<bool> bits_;
};

struct BlockSpec {
    Bytes blockBytes;                // after the first run-length stage
    std::uint32_t crc = 0;           // stored block CRC
    bool randomised = false;
    std::optional<std::uint32_t> origin;  // overrides the true origin pointer
};

// The first run-length stage: runs of 4 to 255 equal bytes become four bytes
// and a count byte.
Bytes RunLengthEncode(const Bytes& data);
std::uint32_t BlockCrc(const Bytes& data);

// A block holding `data`, with its true CRC.
BlockSpec BlockOf(const Bytes& data, bool randomised = false);

// Appends the block's fields (from its signature to its end-of-block symbol).
void WriteBlock(BitString& out, const BlockSpec& block);

// "NXQ<digit>", the blocks, the end-of-stream marker and the combined CRC of
// the blocks' stored CRCs.
Bytes BuildStream(const std::vector<BlockSpec>& blocks, int blockSizeDigit = 1);

}  // namespace norix::testing
