#include "codec/stream/block_decoder.h"

#include <cstring>

#include "codec/stream/bit_reader.h"
#include "codec/stream/decoder.h"
#include "codec/stream/stream_framing.h"

namespace norix::codec {
namespace {

DecoderState& StateOf(CodecStream& stream) { return *static_cast<DecoderState*>(stream.state); }

BlockDecodeStatus Fails(DecodedBlock& block, int code) {
    block.failure = code;
    return BlockDecodeStatus::Failed;
}

}  // namespace

std::size_t BlockOutputRoom(int blockSize) {
    // The byte area holds more than the block's bytes.
    return BlockByteAreaSize(MaxBlockLength(blockSize));
}

BlockDecoder::~BlockDecoder() {
    if (init_ == CodecOk) DecoderEnd(&stream_);
}

bool BlockDecoder::StartAtBlock(const BlockInput& input, DecodedBlock& block, BlockDecodeStatus* status) {
    if (blockSize_ != input.blockSize) {
        // A state set up for another block size starts afresh.
        if (init_ == CodecOk) DecoderEnd(&stream_);
        stream_ = CodecStream{};
        blockSize_ = 0;
        init_ = DecoderInit(&stream_);
        if (init_ != CodecOk) {
            *status = Fails(block, init_);
            return false;
        }
        DecoderState& fresh = StateOf(stream_);
        // The byte area is the block's output area, lent for each block.
        fresh.borrowsByteArea = true;
        fresh.wantsNarrowLinks = true;
        const int allocated = AllocateBlockMemory(fresh, stream_, input.blockSize);
        if (allocated != CodecOk) {
            *status = Fails(block, allocated);
            return false;
        }
        blockSize_ = input.blockSize;
    }
    DecoderState& state = StateOf(stream_);
    state.failure = CodecOk;
    state.phase = DecoderPhase::BlockSignature;
    state.fieldIndex = 0;
    state.bitBuffer = BitBuffer{};
    stream_.nextIn = input.bytes;
    stream_.availIn = static_cast<std::uint32_t>(input.count);
    const int offset = static_cast<int>(input.startBit - 8 * input.base);
    std::uint32_t ignored = 0;
    if (offset > 0 && !BitReader(state.bitBuffer, stream_).Read(offset, &ignored)) {
        *status = BlockDecodeStatus::NeedsMore;
        return false;
    }
    return true;
}

BlockDecodeStatus BlockDecoder::Decode(const BlockInput& input, unsigned char* area, DecodedBlock& block) {
    block = DecodedBlock{};
    BlockDecodeStatus status = BlockDecodeStatus::Failed;
    if (!StartAtBlock(input, block, &status)) return status;
    DecoderState& state = StateOf(stream_);
    struct LentArea {
        DecoderState& state;
        ~LentArea() { state.byteArea = nullptr; }
    } lent{state};
    state.byteArea = AlignByteArea(area);
    return DecodeWithArea(input, area, block);
}

BlockDecodeStatus BlockDecoder::DecodeWithArea(const BlockInput& input, unsigned char* area, DecodedBlock& block) {
    DecoderState& state = StateOf(stream_);
    switch (ParseStream(state, stream_)) {
        case ParseOutcome::NeedInput:
            return BlockDecodeStatus::NeedsMore;
        case ParseOutcome::Failed:
            return Fails(block, state.failure);
        case ParseOutcome::StreamEnd:
            return Fails(block, CodecDataError);
        case ParseOutcome::BlockReady:
            break;
    }
    const std::uint64_t taken = static_cast<std::uint64_t>(stream_.nextIn - input.bytes);
    block.endBit = 8 * (input.base + taken) - static_cast<std::uint64_t>(state.bitBuffer.count);
    return CheckBlock(area, BlockOutputRoom(input.blockSize), block);
}

BlockDecodeStatus BlockDecoder::CheckBlock(unsigned char* area, std::size_t room, DecodedBlock& block) {
    DecoderState& state = StateOf(stream_);
    // The byte area lent from the output area is free once the walk, which
    // EmitBlock starts with, is done. A block whose output does not fit goes
    // on through the area again and again, for its CRC only.
    std::uint64_t expanded = 0;
    EmitOutcome outcome = EmitOutcome::NeedSpace;
    while (outcome == EmitOutcome::NeedSpace) {
        stream_.nextOut = area;
        stream_.availOut = static_cast<std::uint32_t>(room);
        outcome = EmitBlock(state, stream_);
        expanded += room - stream_.availOut;
    }
    block.walked = expanded > room;
    if (outcome == EmitOutcome::Failed) return Fails(block, state.failure);
    block.expandedSize = expanded;
    block.crc = ~state.output.blockCrc;
    if (block.crc != state.storedBlockCrc) return Fails(block, CodecDataError);
    if (block.walked) {
        // A block of long runs: its walked bytes, left at the start of the
        // positions, are expanded again as the block is read.
        block.size = state.symbols.length;
        block.randomised = state.randomised;
        std::memcpy(area, state.positions, block.size);
    } else {
        block.size = static_cast<std::uint32_t>(expanded);
    }
    return BlockDecodeStatus::Done;
}

void DecodedBlockReader::Read(unsigned char* out, std::size_t count) {
    if (!block_->walked) {
        std::memcpy(out, area_ + progress_.taken, count);
        progress_.taken += static_cast<std::uint32_t>(count);
        return;
    }
    // The decoder checked the block through this same stage, so it neither
    // fails nor ends short here.
    ExpandWalkedBytes(area_, block_->size, block_->randomised, progress_, out, out + count);
}

}  // namespace norix::codec
