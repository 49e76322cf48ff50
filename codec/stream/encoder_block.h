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

}  // namespace norix::codec
