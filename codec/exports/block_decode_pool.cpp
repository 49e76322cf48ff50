#include "codec/exports/block_decode_pool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "codec/stream/bit_reader.h"
#include "codec/stream/decoder.h"
#include "codec/stream/format_constants.h"

namespace norix::codec {

namespace {

DecoderState& StateOf(CodecStream& stream) { return *static_cast<DecoderState*>(stream.state); }

using Status = BlockJob::Status;

Status Fails(BlockJob& job, int code) {
    job.failure = code;
    return Status::Failed;
}

// A decoder at a block signature, with the stream's block size: a decoder
// set up for another size starts afresh and reads a stream header of this
// size, so that it prepares its block memory as for any stream. Running
// when it is ready.
Status StartAtBlock(CodecStream& stream, int& init, std::uint32_t& capacity, BlockJob& job) {
    if (capacity != job.capacity) {
        if (init == CodecOk) DecoderEnd(&stream);
        stream = CodecStream{};
        capacity = 0;
        init = DecoderInit(&stream);
        if (init != CodecOk) return Fails(job, init);
        // The block's pool is the job's output buffer, lent for each block.
        StateOf(stream).borrowsPool = true;
        StateOf(stream).wantsNarrowLinks = true;
        unsigned char header[4];
        std::memcpy(header, format::kStreamSignature, 3);
        header[3] = static_cast<unsigned char>(format::kBlockSizeDigitBase + job.capacity / format::kBlockSizeUnit);
        stream.nextIn = header;
        stream.availIn = 4;
        DecoderState& fresh = StateOf(stream);
        if (ParseStream(fresh, stream) != ParseOutcome::NeedInput || fresh.phase != DecoderPhase::BlockSignature)
            return Fails(job, fresh.failure != CodecOk ? fresh.failure : CodecMemError);
        capacity = job.capacity;
    }
    DecoderState& state = StateOf(stream);
    state.failure = CodecOk;
    state.phase = DecoderPhase::BlockSignature;
    state.fieldIndex = 0;
    state.bitBuffer = BitBuffer{};
    stream.nextIn = job.input.data();
    stream.availIn = static_cast<std::uint32_t>(job.input.size());
    const int offset = static_cast<int>(job.startBit - 8 * job.inputBase);
    std::uint32_t ignored = 0;
    if (offset > 0 && !BitReader(state.bitBuffer, stream).Read(offset, &ignored)) return Status::NeedsMore;
    return Status::Running;
}

}  // namespace

std::size_t BlockOutputRoom(std::uint32_t positions) {
    // The pool holds more than the block's bytes.
    return BlockPoolBytes(positions);
}

void BlockOutput::Reserve(std::size_t needed) {
    if (needed <= capacity) return;
    bytes.reset(new unsigned char[needed]);
    capacity = needed;
}

void BlockOutputReader::Read(unsigned char* out, std::size_t count) {
    if (!output_->walked) {
        std::memcpy(out, output_->bytes.get() + progress_.taken, count);
        progress_.taken += static_cast<std::uint32_t>(count);
        return;
    }
    // The decoder checked the block through this same stage, so it neither
    // fails nor ends short here.
    ExpandWalkedBytes(output_->bytes.get(), output_->size, output_->randomised, progress_, out, out + count);
}

BlockDecoder::BlockDecoder() = default;

BlockDecoder::~BlockDecoder() {
    if (init_ == CodecOk) DecoderEnd(&stream_);
}

BlockJob::Status BlockDecoder::Decode(BlockJob& job) {
    BlockOutput& output = job.output;
    output.size = 0;
    output.expandedSize = 0;
    const Status started = StartAtBlock(stream_, init_, capacity_, job);
    if (started != Status::Running) return started;
    DecoderState& state = StateOf(stream_);
    output.Reserve(BlockOutputRoom(job.capacity));
    struct LentPool {
        DecoderState& state;
        ~LentPool() { state.pool = nullptr; }
    } lent{state};
    state.pool = AlignPool(output.bytes.get());
    return DecodeWithPool(job);
}

BlockJob::Status BlockDecoder::DecodeWithPool(BlockJob& job) {
    DecoderState& state = StateOf(stream_);
    switch (ParseStream(state, stream_)) {
        case ParseOutcome::NeedInput:
            return Status::NeedsMore;
        case ParseOutcome::Failed:
            return Fails(job, state.failure);
        case ParseOutcome::StreamEnd:
            return Fails(job, CodecDataError);
        case ParseOutcome::BlockReady:
            break;
    }
    const std::uint64_t taken = static_cast<std::uint64_t>(stream_.nextIn - job.input.data());
    job.endBit = 8 * (job.inputBase + taken) - static_cast<std::uint64_t>(state.bitBuffer.count);
    return CheckBlock(job);
}

BlockJob::Status BlockDecoder::CheckBlock(BlockJob& job) {
    DecoderState& state = StateOf(stream_);
    BlockOutput& output = job.output;
    // The pool lent from the buffer is free once the walk, which EmitBlock
    // starts with, is done. A block whose output does not fit goes on
    // through the buffer again and again, for its CRC only.
    std::uint64_t expanded = 0;
    EmitOutcome outcome = EmitOutcome::NeedSpace;
    while (outcome == EmitOutcome::NeedSpace) {
        stream_.nextOut = output.bytes.get();
        stream_.availOut = static_cast<std::uint32_t>(output.capacity);
        outcome = EmitBlock(state, stream_);
        expanded += output.capacity - stream_.availOut;
    }
    output.walked = expanded > output.capacity;
    if (outcome == EmitOutcome::Failed) return Fails(job, state.failure);
    output.expandedSize = expanded;
    job.crc = ~state.output.blockCrc;
    if (job.crc != state.storedBlockCrc) return Fails(job, CodecDataError);
    if (output.walked) {
        // A block of long runs: its walked bytes, left at the start of the
        // positions, are expanded again as the block is written.
        output.size = state.symbols.length;
        output.randomised = state.randomised;
        std::memcpy(output.bytes.get(), state.positions, output.size);
    } else {
        output.size = static_cast<std::uint32_t>(expanded);
    }
    return Status::Done;
}

BlockJob::Status BlockDecoder::DecodeOrFail(BlockJob& job) {
    try {
        return Decode(job);
    } catch (const std::bad_alloc&) {
        job.output = BlockOutput{};
        return Fails(job, CodecMemError);
    }
}

BlockDecodePool::BlockDecodePool(int threads) {
    try {
        for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
    } catch (...) {
        // The threads that did start must end before the pool goes.
        Stop();
        throw;
    }
}

void BlockDecodePool::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        for (const auto& job : queue_) job->status = BlockJob::Status::Dropped;
        queue_.clear();
    }
    queued_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
}

BlockDecodePool::~BlockDecodePool() { Stop(); }

void BlockDecodePool::Submit(const std::shared_ptr<BlockJob>& job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job->status = BlockJob::Status::Queued;
        queue_.push_back(job);
    }
    queued_.notify_one();
}

void BlockDecodePool::DecodeFirst(const std::shared_ptr<BlockJob>& job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job->status = BlockJob::Status::Queued;
        queue_.push_front(job);
    }
    queued_.notify_one();
    Wait(*job);
}

void BlockDecodePool::Wait(BlockJob& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] {
        return job.status != BlockJob::Status::Queued && job.status != BlockJob::Status::Running;
    });
}

void BlockDecodePool::Drop(BlockJob& job) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (job.status != BlockJob::Status::Queued) return;
    const auto it = std::find_if(queue_.begin(), queue_.end(),
                                 [&](const std::shared_ptr<BlockJob>& queued) { return queued.get() == &job; });
    if (it != queue_.end()) queue_.erase(it);
    job.status = BlockJob::Status::Dropped;
}

void BlockDecodePool::Work() {
    BlockDecoder decoder;
    for (;;) {
        std::shared_ptr<BlockJob> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = queue_.front();
            queue_.pop_front();
            job->status = BlockJob::Status::Running;
        }
        const Status status = decoder.DecodeOrFail(*job);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job->status = status;
        }
        finished_.notify_all();
    }
}

}  // namespace norix::codec
