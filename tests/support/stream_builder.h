// Hand-built streams for cases the bzip2 peer never writes: randomised
// blocks, corrupt fields, and blocks of chosen content and code lengths. The
// block sort is done the slow, obvious way; unless a block names its code
// lengths, every symbol gets one fixed length.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/sample_data.h"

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
    // Code length of each symbol of the block's alphabet, for both tables;
    // empty: one length for every symbol.
    std::vector<int> codeLengths;
};

// The canonical code of each symbol for the given lengths: shorter codes
// first, equal lengths in symbol order.
std::vector<std::uint32_t> CanonicalCodes(const std::vector<int>& lengths);

// The code lengths of a table, as deltas from a start length.
void PutCodeLengths(BitString& out, const std::vector<int>& lengths);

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
