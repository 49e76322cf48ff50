// Finds where blocks may start in a compressed stream: the 48-bit block
// signature and end-of-stream marker at any bit offset. A find is only a
// candidate, since block data can hold either pattern by chance; the parallel
// decompressor confirms a block start by decoding the block there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/stream/stream_framing.h"

namespace norix::codec {

struct BlockMark {
    std::uint64_t bit = 0;  // where the 48 bits start, counted like `base` below
    MarkKind kind = MarkKind::Block;
};

// Looks at the marks that begin at bytes[from] onwards, or in the byte before
// it at a bit offset other than 0, and appends those starting at or after
// `minBit` in order. Bit positions are those of bytes[0] plus 8 × base. Returns
// where the next scan must continue: the last six bytes are scanned only once
// more bytes follow them.
std::size_t ScanBlockMarks(const unsigned char* bytes, std::size_t count, std::size_t from, std::uint64_t base,
                           std::uint64_t minBit, std::vector<BlockMark>& marks);

}  // namespace norix::codec
