// The stream encoder's internal header: the state of one encoding stream.
// Input enters the block through the intake (block_intake.h); a full block
// is sorted and coded by the block encoder (block_encoder.h) into the coding
// area, behind the stream header before the first block and followed by the
// end of the stream after the last, and copied out from there.
#pragma once

#include <cstdint>

#include "codec/stream/bit_writer.h"
#include "codec/stream/block_encoder.h"
#include "codec/stream/block_intake.h"
#include "codec/stream/stream_state.h"

namespace norix::codec {

enum class EncoderMode : std::uint8_t { Running, Finishing, Idle };

struct EncoderState {
    EncoderState(CodecStream* stream, int blockSize)
        : intake(format::kBlockSizeUnit * static_cast<std::uint32_t>(blockSize)), blockSize(blockSize) {
        head.owner = stream;
        head.direction = StreamDirection::Encode;
    }

    StreamStateHead head;  // must stay first
    EncoderMode mode = EncoderMode::Running;
    bool outputState = false;        // copying a compressed block out, else filling a block
    std::uint32_t expectedInput = 0; // input still to consume while finishing

    unsigned char* block = nullptr;  // 100000 × blockSize + kOvershoot bytes, through the stream's hooks
    BlockIntake intake;
    BlockEncoder encoder;
    int blockSize;

    BitWriter bits;
    std::uint32_t combinedCrc = 0;
    int blockNumber = 0;

    std::uint32_t compressedLength = 0;
    std::uint32_t copyPosition = 0;
    std::uint32_t compressedCapacity = 0;  // bytes of the coding area a block may fill
    int failure = CodecOk;                 // CodecOk, or the code every later step repeats
};

}  // namespace norix::codec
