// Turns a filled block into the fields of the stream format.
#pragma once

#include "codec/stream/encoder_state.h"

namespace norix::codec {

// Sorts, codes and writes the current block (if not empty) to the start of
// the secondary array; `last` adds the end-of-stream marker and flushes.
// False when the compressed block did not fit its area (never expected).
bool CompressBlock(EncoderState& s, bool last);

// The block's byte maps, tables, selectors and symbols, after the sort.
void WriteBlockBody(EncoderState& s);

// For encoders that share out the blocks of one stream: the bits of one block
// (from its signature to its last symbol), written from an empty bit buffer
// into the secondary array of `s`, whose own stream takes no part. `bytes`
// are the block after the first run-length stage (1 to the block capacity),
// `used` its byte values, `blockCrc` its finished CRC. Returns the number of
// bits; the last byte is padded with 0 bits. 0 if they did not fit.
std::uint64_t CompressDetachedBlock(EncoderState& s, const unsigned char* bytes, std::uint32_t length,
                                    const bool* used, std::uint32_t blockCrc);

}  // namespace norix::codec
