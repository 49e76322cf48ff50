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
#include "codec/stream/decoder.h"

namespace norix::codec {

// A decoded block's output, held in a buffer of BlockOutputRoom bytes: the
// output itself when it fits, else the block's walked bytes, for which the
// first run-length stage is undone only as the block is written, so that a
// block of long runs takes no more memory than any other. The buffer serves
// the block decoder as its pool while the block is decoded, and is reused
// from job to job, left uninitialised until written.
struct BlockOutput {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t capacity = 0;
    std::uint32_t size = 0;         // bytes held
    bool walked = false;            // they are the walked bytes
    bool randomised = false;
    std::uint64_t expandedSize = 0; // the bytes the block puts out

    // Room for at least `needed` bytes; what was held is gone.
    void Reserve(std::size_t needed);
};

// The room a block's buffer takes in a stream of blocks of up to `positions`
// positions.
std::size_t BlockOutputRoom(std::uint32_t positions);

// Puts out a decoded block's bytes, a piece at a time, in order.
class BlockOutputReader {
public:
    explicit BlockOutputReader(const BlockOutput& output) : output_(&output) { progress_.mask.Reset(); }

    // Fills `count` bytes at `out`; the block must hold that many more.
    void Read(unsigned char* out, std::size_t count);

private:
    const BlockOutput* output_;
    OutputProgress progress_;  // through the walked bytes, or `taken` of the output held
};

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
    // Puts the walked block through the output stage into the job's buffer,
    // for its CRC and size, and keeps the output if it fits.
    BlockJob::Status CheckBlock(BlockJob& job);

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
