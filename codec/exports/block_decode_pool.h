// Decoding single blocks away from their stream, on a pool of threads: a job
// holds a copy of the compressed bytes from a candidate block start on, and
// comes back with the block's output and where the block ended, or with why
// it is no block (or needs more bytes than it was given).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "codec/stream/codec_stream.h"

namespace norix::codec {

// A block's output: bytes left uninitialised until written, and reused from
// job to job, so that neither zeroing nor fresh pages cost a pass of their own.
struct BlockOutput {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t capacity = 0;
    std::size_t size = 0;

    // Room for at least `needed` bytes, keeping the first `size`.
    void Reserve(std::size_t needed);
};

// The room first given to a block's output buffer in a stream of blocks of
// up to `positions` positions. The buffer serves the block decoder as its
// pool while the block is decoded, then holds the output: most blocks come
// out a little larger than they are; runs may make them far larger, and the
// buffer grows as needed.
std::size_t UsualBlockOutput(std::uint32_t positions);

struct BlockJob {
    enum class Status { Queued, Running, Done, NeedsMore, Failed, Dropped };

    // Filled in by the caller.
    std::uint64_t startBit = 0;   // in the same count as inputBase
    std::uint64_t inputBase = 0;  // byte position of input[0]
    std::vector<unsigned char> input;
    std::uint32_t capacity = 0;   // the stream's block size in positions

    // Filled in by the decode.
    Status status = Status::Queued;
    int failure = CodecOk;
    std::uint64_t endBit = 0;     // first bit after the block
    std::uint32_t crc = 0;        // the block CRC, stored and computed alike
    BlockOutput output;
};

// One decoder state, reused job after job; it takes memory at its first job,
// sized for that job's block size.
class BlockDecoder {
public:
    BlockDecoder();
    ~BlockDecoder();
    BlockDecoder(const BlockDecoder&) = delete;
    BlockDecoder& operator=(const BlockDecoder&) = delete;

    // Decodes the block at job.startBit and returns Done, with the output,
    // when its CRC matches; NeedsMore when the input ended inside it; Failed
    // otherwise. The job's status is left to the caller.
    BlockJob::Status Decode(BlockJob& job);
    // Decode, with no memory for the output a failure (CodecMemError).
    BlockJob::Status DecodeOrFail(BlockJob& job);

private:
    // Decode once the job's output buffer is lent to the decoder as its pool.
    BlockJob::Status DecodeWithPool(BlockJob& job);

    CodecStream stream_;
    int init_ = CodecMemError;
    std::uint32_t capacity_ = 0;  // block size the decoder is set up for; 0: none
};

class BlockDecodePool {
public:
    explicit BlockDecodePool(int threads);
    ~BlockDecodePool();  // drops the queued jobs, waits for the running ones
    BlockDecodePool(const BlockDecodePool&) = delete;
    BlockDecodePool& operator=(const BlockDecodePool&) = delete;

    void Submit(const std::shared_ptr<BlockJob>& job);
    // Queues the job ahead of every other and waits for it: the caller's
    // thread keeps no decoder state of its own.
    void DecodeFirst(const std::shared_ptr<BlockJob>& job);
    // Waits until the job has left the pool.
    void Wait(BlockJob& job);
    // A job no longer wanted: not started if still queued.
    void Drop(BlockJob& job);

private:
    void Work();
    void Stop();

    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<BlockJob>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace norix::codec
