#include "codec/stream/block_encoder.h"

#include "codec/stream/encoder.h"

namespace norix::codec {

EncoderStream::EncoderStream(int blockSize, int workFactor) { init_ = EncoderInit(&stream_, blockSize, workFactor); }

EncoderStream::~EncoderStream() {
    if (init_ == CodecOk) EncoderEnd(&stream_);
}

BlockIntake::BlockIntake(int blockSize) : encoder_(blockSize, format::kDefaultWorkFactor) {}

std::uint32_t BlockIntake::Append(const unsigned char* in, std::uint32_t count) {
    return AppendInputBytes(encoder_.State(), in, count);
}

bool BlockIntake::Full() const { return encoder_.State().blockLength >= encoder_.State().fillLimit; }

void BlockIntake::FlushRun() { codec::FlushRun(encoder_.State()); }

const unsigned char* BlockIntake::Bytes() const { return encoder_.State().block; }

std::uint32_t BlockIntake::Length() const { return encoder_.State().blockLength; }

const bool* BlockIntake::Used() const { return encoder_.State().used; }

std::uint32_t BlockIntake::Crc() const { return ~encoder_.State().blockCrc; }

void BlockIntake::StartNextBlock() { PrepareNewBlock(encoder_.State()); }

std::uint64_t BlockEncoder::Encode(const unsigned char* bytes, std::uint32_t length, const bool* used,
                                   std::uint32_t blockCrc) {
    return CompressDetachedBlock(encoder_.State(), bytes, length, used, blockCrc);
}

const unsigned char* BlockEncoder::Bits() { return CompressedBytes(encoder_.State()); }

}  // namespace norix::codec
