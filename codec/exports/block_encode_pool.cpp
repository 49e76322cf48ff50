#include "codec/exports/block_encode_pool.h"

#include "codec/stream/encoder.h"

namespace norix::codec {
namespace {

// Blocks in the ring: one per thread being coded, and one more that the
// intake fills meanwhile, so that a worker done with its block finds the next
// one waiting. Each slot holds a block for as long as it is out.
constexpr std::size_t kSlotsBeyondThreads = 1;

// Codes the slot's block on `encoder` and puts its bits in its place; false
// if they did not fit.
bool Code(OwnedEncoder& encoder, EncodeSlot& slot) {
    EncoderState& s = encoder.State();
    slot.bits = CompressDetachedBlock(s, slot.data.data(), static_cast<std::uint32_t>(slot.data.size()), slot.used,
                                      slot.crc);
    if (slot.bits == 0) return false;
    slot.data.assign(CompressedBytes(s), CompressedBytes(s) + s.compressedLength);
    return true;
}

}  // namespace

OwnedEncoder::OwnedEncoder(int blockSize, int workFactor) { init_ = EncoderInit(&stream_, blockSize, workFactor); }

OwnedEncoder::~OwnedEncoder() {
    if (init_ == CodecOk) EncoderEnd(&stream_);
}

BlockEncodePool::BlockEncodePool(int threads, int blockSize, int workFactor)
    : threads_(threads < 1 ? 1 : threads),
      blockSize_(blockSize),
      workFactor_(workFactor),
      slots_(static_cast<std::size_t>(threads_) + kSlotsBeyondThreads) {}

BlockEncodePool::~BlockEncodePool() { Stop(); }

void BlockEncodePool::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    queued_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
}

void BlockEncodePool::Submit(std::uint64_t number) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot(number).done = false;
        queue_.push_back(number);
    }
    queued_.notify_one();
    // One more worker per block until all run: a short stream starts only
    // the encoders it uses, and every encoder is set up on its own thread.
    if (workers_.size() < static_cast<std::size_t>(threads_)) workers_.emplace_back(&BlockEncodePool::Work, this);
}

bool BlockEncodePool::Ready(std::uint64_t number) {
    std::lock_guard<std::mutex> lock(mutex_);
    return Slot(number).done || failure_ != CodecOk;
}

int BlockEncodePool::Wait(std::uint64_t number) {
    std::unique_lock<std::mutex> lock(mutex_);
    coded_.wait(lock, [&] { return Slot(number).done || failure_ != CodecOk; });
    return failure_;
}

void BlockEncodePool::Work() {
    OwnedEncoder encoder(blockSize_, workFactor_);
    std::unique_lock<std::mutex> lock(mutex_);
    if (!encoder.Ready()) {
        failure_ = CodecMemError;
        coded_.notify_all();
        return;
    }
    for (;;) {
        queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        EncodeSlot& slot = Slot(queue_.front());
        queue_.pop_front();
        lock.unlock();
        const bool fitted = Code(encoder, slot);
        lock.lock();
        if (!fitted) failure_ = CodecFailure;
        slot.done = true;
        coded_.notify_all();
    }
}

}  // namespace norix::codec
