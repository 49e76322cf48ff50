#include "codec/parallel/detached_block_decoder.h"

#include <cstring>

#include "codec/stream/bit_reader.h"
#include "codec/stream/stream_framing.h"

namespace norix::codec {
namespace {

BlockDecodeStatus Fails(DecodedBlock& block, int code) {
    block.failure = code;
    return BlockDecodeStatus::Failed;
}

}  // namespace

std::size_t BlockOutputRoom(int blockSize) {
    // The byte area holds more than the block's bytes.
    return BlockByteAreaSize(MaxBlockLength(blockSize));
}

DetachedBlockDecoder::~DetachedBlockDecoder() { decoder_.Release(CodecAllocator{}); }

bool DetachedBlockDecoder::StartAtBlock(const BlockInput& input, DecodedBlock& block, BlockDecodeStatus* status) {
    if (blockSize_ != input.blockSize) {
        // Memory set up for another block size is taken afresh.
        decoder_.Release(CodecAllocator{});
        blockSize_ = 0;
        const int allocated = decoder_.Allocate(CodecAllocator{}, BlockMemoryPlan{input.blockSize, true, true});
        if (allocated != CodecOk) {
            *status = Fails(block, allocated);
            return false;
        }
        blockSize_ = input.blockSize;
    }
    next_ = input.bytes;
    avail_ = static_cast<std::uint32_t>(input.count);
    taken_ = 0;
    bits_ = BitBuffer{};
    BitReader reader(bits_, InputWindow{next_, avail_, taken_});
    const int offset = static_cast<int>(input.startBit - 8 * input.base);
    std::uint32_t ignored = 0;
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    if ((offset > 0 && !reader.Read(offset, &ignored)) || !reader.Read(kMarkBits - 32, &high) ||
        !reader.Read(32, &low)) {
        *status = BlockDecodeStatus::NeedsMore;
        return false;
    }
    MarkKind kind = MarkKind::StreamEnd;
    if (!MarkOfBits(std::uint64_t{high} << 32 | low, &kind) || kind != MarkKind::Block) {
        *status = Fails(block, CodecDataError);
        return false;
    }
    decoder_.Start();
    return true;
}

BlockDecodeStatus DetachedBlockDecoder::Decode(const BlockInput& input, unsigned char* area, DecodedBlock& block) {
    block = DecodedBlock{};
    BlockDecodeStatus status = BlockDecodeStatus::Failed;
    if (!StartAtBlock(input, block, &status)) return status;
    struct LentArea {
        BlockDecoder& decoder;
        ~LentArea() { decoder.LendByteArea(nullptr); }
    } lent{decoder_};
    decoder_.LendByteArea(area);
    return DecodeWithArea(input, area, block);
}

BlockDecodeStatus DetachedBlockDecoder::DecodeWithArea(const BlockInput& input, unsigned char* area,
                                                       DecodedBlock& block) {
    switch (decoder_.Parse(bits_, InputWindow{next_, avail_, taken_})) {
    case BlockParse::NeedInput:
        return BlockDecodeStatus::NeedsMore;
    case BlockParse::Failed:
        return Fails(block, decoder_.Failure());
    case BlockParse::Ready:
        break;
    }
    block.endBit = 8 * (input.base + taken_) - static_cast<std::uint64_t>(bits_.count);
    return CheckBlock(area, BlockOutputRoom(input.blockSize), block);
}

BlockDecodeStatus DetachedBlockDecoder::CheckBlock(unsigned char* area, std::size_t room, DecodedBlock& block) {
    // The byte area lent from the output area is free once the walk, which
    // Emit starts with, is done. A block whose output does not fit goes on
    // through the area again and again, for its CRC only.
    std::uint64_t expanded = 0;
    EmitOutcome outcome = EmitOutcome::NeedSpace;
    while (outcome == EmitOutcome::NeedSpace) {
        unsigned char* out = area;
        outcome = decoder_.Emit(out, area + room);
        expanded += static_cast<std::uint64_t>(out - area);
    }
    block.walked = expanded > room;
    if (outcome == EmitOutcome::Failed) return Fails(block, decoder_.Failure());
    block.expandedSize = expanded;
    block.crc = decoder_.EmittedCrc();
    if (block.crc != decoder_.StoredCrc()) return Fails(block, CodecDataError);
    if (block.walked) {
        // A block of long runs: its walked bytes, left at the start of the
        // positions, are expanded again as the block is read.
        block.size = decoder_.Length();
        block.randomised = decoder_.Randomised();
        std::memcpy(area, decoder_.WalkedBytes(), block.size);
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
