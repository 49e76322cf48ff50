// Sorting and coding the blocks of one stream on a pool of threads that lives
// as long as the stream. The blocks travel through a ring of slots, one per
// thread and one more: the caller fills the slot of block n, submits it, and
// takes the coded bits back in block order; the slot of block n serves block
// n + SlotCount() once the caller has taken block n. So memory stays bounded
// however long the stream is.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "codec/stream/codec_stream.h"

namespace norix::codec {

struct EncoderState;

// An encoder stream of `blockSize` and `workFactor`, ended with its owner.
class OwnedEncoder {
public:
    OwnedEncoder(int blockSize, int workFactor);
    ~OwnedEncoder();
    OwnedEncoder(const OwnedEncoder&) = delete;
    OwnedEncoder& operator=(const OwnedEncoder&) = delete;

    // False when there was no memory for it.
    bool Ready() const { return init_ == CodecOk; }
    EncoderState& State() { return *static_cast<EncoderState*>(stream_.state); }

private:
    CodecStream stream_;
    int init_ = CodecMemError;
};

// One block on its way through the pool.
struct EncodeSlot {
    // Filled in by the caller: in `data` the block after the first
    // run-length stage; its byte values and its finished CRC.
    // Replaced by the worker: in `data` the block's bits from its signature
    // on, the last byte padded with 0 bits, and their number. One buffer
    // serves both, since the worker's encoder takes a copy of the block.
    std::vector<unsigned char> data;
    bool used[256] = {};
    std::uint32_t crc = 0;
    std::uint64_t bits = 0;

    bool done = false;  // guarded by the pool's mutex
};

class BlockEncodePool {
public:
    // Up to `threads` workers, each with an encoder of `blockSize` (in units
    // of 100,000) and `workFactor`; a worker starts with the first block it
    // is needed for, so a short stream starts only what it uses.
    BlockEncodePool(int threads, int blockSize, int workFactor);
    ~BlockEncodePool();  // drops the queued blocks, waits for the running ones
    BlockEncodePool(const BlockEncodePool&) = delete;
    BlockEncodePool& operator=(const BlockEncodePool&) = delete;

    std::size_t SlotCount() const { return slots_.size(); }
    EncodeSlot& Slot(std::uint64_t number) { return slots_[number % slots_.size()]; }

    // Hands block `number`, its slot filled, to the workers. Numbers go up
    // by one from 0, and a slot is not submitted again before it is taken.
    void Submit(std::uint64_t number);
    // True once block `number` is coded (or a worker has failed).
    bool Ready(std::uint64_t number);
    // Waits until block `number` is coded. CodecOk, or the failure that stops
    // the pool: CodecMemError (a worker had no memory for its encoder) or
    // CodecFailure (a block did not fit its coding area).
    int Wait(std::uint64_t number);

private:
    void Work();
    void Stop();

    const int threads_;
    const int blockSize_;
    const int workFactor_;
    std::vector<EncodeSlot> slots_;

    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable coded_;
    std::deque<std::uint64_t> queue_;
    bool stopping_ = false;
    int failure_ = CodecOk;
    std::vector<std::thread> workers_;
};

}  // namespace norix::codec
