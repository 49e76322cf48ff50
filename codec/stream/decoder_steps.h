// The stages of DecoderStep, one unit each: header parsing, symbol decoding,
// the inverse transform and the output of a block.
#pragma once

#include "codec/stream/decoder_state.h"

namespace norix::codec {

enum class ParseOutcome {
    NeedInput,   // all input taken; the parser resumes at the same field
    BlockReady,  // a block's positions are linked and its output can start
    StreamEnd,   // end-of-stream marker and combined CRC read
    Failed,      // state.failure holds the code
};

// Runs the parser from its current phase (anything but Output and Idle).
ParseOutcome ParseStream(DecoderState& state, CodecStream& stream);

// Phase Symbols: decodes symbols into the position array up to the
// end-of-block symbol; BlockReady then means the positions are filled.
ParseOutcome DecodeBlockSymbols(DecoderState& state, CodecStream& stream);

// Links the filled positions for the inverse transform and resets the output
// progress. CodecOk or CodecDataError.
int PrepareBlockOutput(DecoderState& state);

enum class EmitOutcome {
    NeedSpace,  // the output window is full
    BlockDone,  // every byte of the block has been emitted
    Failed,     // state.failure holds the code
};

EmitOutcome EmitBlock(DecoderState& state, CodecStream& stream);

}  // namespace norix::codec
