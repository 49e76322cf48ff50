// The stream decoder's internal header: what one decoding stream remembers
// between DecoderStep calls. It reads the stream header, the marks between
// blocks and the end of the stream, and leaves each block to its block
// decoder (block_decoder.h). Every loop keeps its position in the state, so
// a call may stop at any input or output byte and the next call resumes
// exactly there.
#pragma once

#include <cstdint>

#include "codec/stream/bit_reader.h"
#include "codec/stream/block_decoder.h"
#include "codec/stream/codec_stream.h"
#include "codec/stream/stream_framing.h"
#include "codec/stream/stream_state.h"

namespace norix::codec {

enum class DecoderPhase : std::uint8_t {
    StreamHeader,      // fieldIndex: header bytes read so far
    Mark,              // fieldIndex: mark bytes matched so far, of markKind once the first is read
    CombinedCrc,
    Block,             // the block decoder reads the block's fields and symbols
    Output,
    Idle,
};

struct DecoderState {
    StreamStateHead head;
    DecoderPhase phase = DecoderPhase::StreamHeader;
    int failure = CodecOk;           // first error reported; repeated on every later call

    BitBuffer bitBuffer;
    int fieldIndex = 0;
    MarkKind markKind = MarkKind::Block;

    int blockSize = 0;               // b: units of 100000 positions
    std::uint32_t blockNumber = 0;
    std::uint32_t storedCombinedCrc = 0;
    std::uint32_t combinedCrc = 0;

    BlockDecoder block;              // its memory is taken once the block size is read
};

enum class ParseOutcome {
    NeedInput,   // all input taken; the parser resumes at the same field
    BlockReady,  // a block's positions are linked and its output can start
    StreamEnd,   // end-of-stream marker and combined CRC read
    Failed,      // state.failure holds the code
};

// Runs the parser from its current phase (anything but Output and Idle).
// decoder_parse.cpp.
ParseOutcome ParseStream(DecoderState& state, CodecStream& stream);

}  // namespace norix::codec
