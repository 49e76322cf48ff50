// The calling thread reads the input and cuts it into blocks exactly as the
// one-thread encoder cuts them, while the pool sorts and codes the blocks it
// has cut; the calling thread joins their bit strings in order behind the
// stream header as soon as each next one is coded, so the stream is the one
// the one-thread encoder writes, bit for bit. The blocks travel through a
// ring of tasks, one per thread and one more: the intake fills the task of
// block n and submits it, and the task of block n serves block n + ring size
// once block n is joined, so memory stays bounded however long the stream is.
#include "codec/parallel/parallel_encoder.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "codec/parallel/thread_pool.h"
#include "codec/stream/bit_writer.h"
#include "codec/stream/block_encoder.h"
#include "codec/stream/codec_stream.h"
#include "codec/stream/crc.h"
#include "codec/stream/stream_framing.h"

namespace norix::codec {
namespace {

// Bytes per read of the input, and the output gathered before it is written.
constexpr std::size_t kReadPiece = 64 * 1024;
constexpr std::size_t kWritePiece = 64 * 1024;

// Blocks in the ring: one per thread being coded, and one more that the
// intake fills meanwhile, so that a worker done with its block finds the next
// one waiting. Each holds a block for as long as it is out.
constexpr std::size_t kBlocksBeyondThreads = 1;

// One block encoder per worker of the pool, each set up on its worker's
// thread at its first block.
struct WorkerEncoders {
    WorkerEncoders(int threads, int blockSize, int workFactor)
        : blockSize(blockSize), workFactor(workFactor), encoders(static_cast<std::size_t>(threads)) {}

    int blockSize;
    int workFactor;
    std::vector<std::unique_ptr<BlockEncoder>> encoders;
};

// One block on its way through the pool.
struct EncodeTask : PoolTask {
    explicit EncodeTask(WorkerEncoders& workers) : workers(workers) {}

    void Run(int worker) override {
        result = CodecMemError;
        try {
            std::unique_ptr<BlockEncoder>& encoder = workers.encoders[static_cast<std::size_t>(worker)];
            if (!encoder) encoder = std::make_unique<BlockEncoder>(workers.blockSize, workers.workFactor);
            if (!encoder->Ready()) return;
            bits = encoder->Encode(data.data(), static_cast<std::uint32_t>(data.size()), used, crc);
            if (bits == 0) {
                result = CodecFailure;
                return;
            }
            data.assign(encoder->Bits(), encoder->Bits() + (bits + 7) / 8);
            result = CodecOk;
        } catch (const std::bad_alloc&) {
        }
    }

    WorkerEncoders& workers;
    // Filled in by the intake: in `data` the block after the first run-length
    // stage; its byte values and its finished CRC. Replaced by the worker: in
    // `data` the block's bits from its signature on, the last byte padded
    // with 0 bits, and their number. One buffer serves both, since the
    // worker's encoder takes a copy of the block.
    std::vector<unsigned char> data;
    bool used[256] = {};
    std::uint32_t crc = 0;
    std::uint64_t bits = 0;
    int result = CodecOk;
};

// The stream's bits onto the destination, gathered in pieces.
class StreamWriter {
public:
    explicit StreamWriter(const ByteSink& write) : write_(write), area_(2 * kWritePiece + 16) {
        bits_.Reset();
        bits_.Direct(area_.data(), static_cast<std::uint32_t>(area_.size()));
    }

    BitWriter& Bits() { return bits_; }

    // A block's bits, in steps that leave the area room to spare.
    void Append(const unsigned char* bytes, std::uint64_t count) {
        while (count >= 8) {
            const std::uint64_t step = std::min<std::uint64_t>(count / 8, kWritePiece) * 8;
            bits_.WriteBits(bytes, step);
            bytes += step / 8;
            count -= step;
            DrainFull();
        }
        bits_.WriteBits(bytes, count);
        DrainFull();
    }

    // Writes out the gathered bytes once they make a piece.
    void DrainFull() {
        if (bits_.Length() >= kWritePiece) Drain();
    }

    // Pads the last byte with 0 bits; false if the destination refused a
    // byte or the area overflowed.
    bool Finish() {
        bits_.Flush();
        Drain();
        return ok_;
    }

    bool Ok() const { return ok_; }

private:
    void Drain() {
        if (bits_.Overflowed()) ok_ = false;
        if (ok_ && bits_.Length() > 0 && !write_(area_.data(), bits_.Length())) ok_ = false;
        bits_.Direct(area_.data(), static_cast<std::uint32_t>(area_.size()));
    }

    const ByteSink& write_;
    std::vector<unsigned char> area_;
    BitWriter bits_;
    bool ok_ = true;
};

// The blocks of one stream: cut on the caller's thread, coded by the pool,
// joined in order into the writer.
class BlockPipeline {
public:
    BlockPipeline(BlockIntake& intake, int threads, int blockSize, int workFactor, StreamWriter& writer)
        : intake_(intake),
          workers_(threads, blockSize, workFactor),
          pool_(threads),
          writer_(writer) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(threads) + kBlocksBeyondThreads; ++i)
            ring_.push_back(std::make_shared<EncodeTask>(workers_));
    }

    // Hands the block the intake has filled to the pool and starts the next
    // one, joining first as many blocks as it takes to free its task.
    // CodecOk or a block's failure.
    int TakeBlock() {
        while (submitted_ - joined_ >= ring_.size()) {
            const int code = JoinNext();
            if (code != CodecOk) return code;
        }
        EncodeTask& task = Task(submitted_);
        task.data.assign(intake_.Bytes(), intake_.Bytes() + intake_.Length());
        std::memcpy(task.used, intake_.Used(), sizeof task.used);
        task.crc = intake_.Crc();
        intake_.StartNextBlock();
        pool_.Submit(ring_[submitted_ % ring_.size()]);
        ++submitted_;
        return JoinReady();
    }

    // Joins the blocks coded so far, in order, without waiting.
    int JoinReady() {
        while (joined_ < submitted_ && pool_.Finished(Task(joined_))) {
            const int code = JoinNext();
            if (code != CodecOk) return code;
        }
        return CodecOk;
    }

    // Joins every block handed over.
    int JoinAll() {
        while (joined_ < submitted_) {
            const int code = JoinNext();
            if (code != CodecOk) return code;
        }
        return CodecOk;
    }

    std::uint32_t CombinedCrc() const { return combinedCrc_; }

private:
    EncodeTask& Task(std::uint64_t number) { return *ring_[number % ring_.size()]; }

    int JoinNext() {
        const EncodeTask& task = Task(joined_);
        pool_.Wait(task);
        if (task.result != CodecOk) return task.result;
        combinedCrc_ = CombineCrc(combinedCrc_, task.crc);
        writer_.Append(task.data.data(), task.bits);
        ++joined_;
        return CodecOk;
    }

    BlockIntake& intake_;
    // The encoders outlive the pool, whose workers use them.
    WorkerEncoders workers_;
    std::vector<std::shared_ptr<EncodeTask>> ring_;
    ThreadPool pool_;
    StreamWriter& writer_;
    std::uint64_t submitted_ = 0;
    std::uint64_t joined_ = 0;
    std::uint32_t combinedCrc_ = 0;
};

int EncodeStream(const ReadInput& read, const ByteSink& write, int threads, int blockSize, int workFactor) {
    BlockIntake intake(blockSize);
    if (!intake.Ready()) return CodecMemError;

    StreamWriter writer(write);
    WriteStreamHeader(writer.Bits(), blockSize);
    BlockPipeline blocks(intake, threads, blockSize, workFactor, writer);

    std::vector<unsigned char> piece(kReadPiece);
    for (;;) {
        bool failed = false;
        const std::size_t got = read(piece.data(), piece.size(), &failed);
        if (failed) return CodecIoError;
        if (got == 0) break;
        const unsigned char* in = piece.data();
        std::size_t left = got;
        while (left > 0) {
            const std::uint32_t taken = intake.Append(in, static_cast<std::uint32_t>(left));
            in += taken;
            left -= taken;
            // The one-thread encoder closes a block as soon as it is full,
            // before it looks at more input.
            if (intake.Full()) {
                const int code = blocks.TakeBlock();
                if (code != CodecOk) return code;
            }
        }
        const int code = blocks.JoinReady();
        if (code != CodecOk) return code;
        if (!writer.Ok()) return CodecIoError;
    }
    intake.FlushRun();
    if (intake.Length() > 0) {
        const int code = blocks.TakeBlock();
        if (code != CodecOk) return code;
    }
    const int code = blocks.JoinAll();
    if (code != CodecOk) return code;

    WriteStreamEnd(writer.Bits(), blocks.CombinedCrc());
    return writer.Finish() ? CodecOk : CodecIoError;
}

}  // namespace

int EncodeStreamParallel(const ReadInput& read, const ByteSink& write, int threads, int blockSize,
                         int workFactor) {
    // The library's callers get codes, never exceptions: no memory for a
    // buffer or a thread is no memory to compress.
    try {
        return EncodeStream(read, write, std::max(threads, 1), blockSize, workFactor);
    } catch (const std::exception&) {
        return CodecMemError;
    }
}

}  // namespace norix::codec
