// The calling thread reads the input and cuts it into blocks exactly as the
// one-thread encoder cuts them, while the pool sorts and codes the blocks it
// has cut; the calling thread joins their bit strings in order behind the
// stream header as soon as each next one is coded, so the stream is the one
// the one-thread encoder writes, bit for bit. The blocks travel through a
// ring of tasks: the intake cuts block n straight into the block area of its
// task, where the worker sorts it, and the worker leaves the block's bits in
// the task (in the block's area, once the block is coded), where the join
// shifts them into place and writes them; the task of block n serves block
// n + ring size once block n is joined, so memory stays bounded however long
// the stream is.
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
#include "codec/stream/block_intake.h"
#include "codec/stream/codec_stream.h"
#include "codec/stream/crc.h"
#include "codec/stream/stream_framing.h"

namespace norix::codec {
namespace {

// Bytes per read of the input.
constexpr std::size_t kReadPiece = 64 * 1024;

// Blocks in the ring: one per thread being coded, one the intake fills
// meanwhile, so that a worker done with its block finds the next one
// waiting, and one coded block waiting to be joined while the intake fills.
// Each holds a block for as long as it is out.
constexpr std::size_t kBlocksBeyondThreads = 2;

// One block encoder per worker of the pool, each set up on its worker's
// thread at its first block, its memory from the process heap.
struct WorkerEncoder {
    WorkerEncoder(int blockSize, int workFactor) { ready = encoder.Allocate(CodecAllocator{}, blockSize, workFactor) == CodecOk; }
    ~WorkerEncoder() { encoder.Release(CodecAllocator{}); }
    WorkerEncoder(const WorkerEncoder&) = delete;
    WorkerEncoder& operator=(const WorkerEncoder&) = delete;

    BlockEncoder encoder;
    bool ready = false;
};

struct WorkerEncoders {
    WorkerEncoders(int threads, int blockSize, int workFactor)
        : blockSize(blockSize), workFactor(workFactor), encoders(static_cast<std::size_t>(threads)) {}

    int blockSize;
    int workFactor;
    std::vector<std::unique_ptr<WorkerEncoder>> encoders;
};

// One block on its way through the pool.
struct EncodeTask : PoolTask {
    EncodeTask(WorkerEncoders& workers, std::size_t blockRoom) : workers(workers), block(blockRoom) {}

    void Run(int worker) override {
        result = CodecMemError;
        try {
            std::unique_ptr<WorkerEncoder>& slot = workers.encoders[static_cast<std::size_t>(worker)];
            if (!slot) slot = std::make_unique<WorkerEncoder>(workers.blockSize, workers.workFactor);
            if (!slot->ready) return;
            bitCount = slot->encoder.Encode(block.data(), length, used, crc);
            if (bitCount == 0) {
                result = CodecFailure;
                return;
            }
            // The block is coded: its area takes the bits, unless they are
            // more than the block was.
            const unsigned char* coded = slot->encoder.CodingArea();
            const std::size_t bytes = static_cast<std::size_t>((bitCount + 7) / 8);
            bitsInBlock = bytes <= block.size();
            if (bitsInBlock) {
                std::memcpy(block.data(), coded, bytes);
            } else {
                bits.assign(coded, coded + bytes);
            }
            result = CodecOk;
        } catch (const std::bad_alloc&) {
        }
    }

    // The block's bits from its signature on, the last byte padded with 0
    // bits, once the worker is done.
    unsigned char* Bits() { return bitsInBlock ? block.data() : bits.data(); }

    WorkerEncoders& workers;
    // Filled in by the intake: the block after the first run-length stage
    // (with the sort's room after it), its length, byte values and finished
    // CRC. Then by the worker: the block's bits, in the block's area or, when
    // they do not fit there, in `bits`, and their number.
    std::vector<unsigned char> block;
    std::uint32_t length = 0;
    bool used[256] = {};
    std::uint32_t crc = 0;
    std::vector<unsigned char> bits;
    bool bitsInBlock = false;
    std::uint64_t bitCount = 0;
    int result = CodecOk;
};

// The stream's bits onto the destination: each piece's bits are shifted in
// place past the bits the pieces before it left in a last, partial byte, and
// written from there.
class StreamJoin {
public:
    explicit StreamJoin(const ByteSink& write) : write_(write) {}

    // Appends the first `count` bits of `bytes`, which it overwrites.
    void Append(unsigned char* bytes, std::uint64_t count) {
        const auto whole = static_cast<std::size_t>(count / 8);
        const int rest = static_cast<int>(count % 8);
        const int shift = carryBits_;
        if (shift != 0) {
            unsigned carry = carry_;
            for (std::size_t i = 0; i < whole; ++i) {
                const unsigned byte = bytes[i];
                bytes[i] = static_cast<unsigned char>(carry | byte >> shift);
                carry = (byte << (8 - shift)) & 0xFFu;
            }
            carry_ = static_cast<unsigned char>(carry);
        }
        Put(bytes, whole);
        if (rest == 0) return;
        const unsigned tail = bytes[whole] & (0xFFu << (8 - rest)) & 0xFFu;
        carry_ = static_cast<unsigned char>(carry_ | tail >> shift);
        carryBits_ += rest;
        if (carryBits_ >= 8) {
            Put(&carry_, 1);
            carry_ = static_cast<unsigned char>((tail << (8 - shift)) & 0xFFu);
            carryBits_ -= 8;
        }
    }

    // The fields of a small writer that started empty, flushed.
    void Append(BitWriter& bits, unsigned char* area) {
        const std::uint64_t count = bits.BitCount();
        bits.Flush();
        Append(area, count);
    }

    // Writes the last, partial byte, padded with 0 bits; false if the
    // destination refused a byte.
    bool Finish() {
        if (carryBits_ > 0) Put(&carry_, 1);
        carryBits_ = 0;
        return ok_;
    }

    bool Ok() const { return ok_; }

private:
    void Put(const unsigned char* bytes, std::size_t count) {
        if (ok_ && count > 0 && !write_(bytes, count)) ok_ = false;
    }

    const ByteSink& write_;
    unsigned char carry_ = 0;  // its first carryBits_ bits wait for the next piece
    int carryBits_ = 0;
    bool ok_ = true;
};

// The blocks of one stream: cut on the caller's thread, coded by the pool,
// joined in order into the stream.
class BlockPipeline {
public:
    BlockPipeline(BlockIntake& intake, int threads, int blockSize, int workFactor, StreamJoin& join)
        : intake_(intake), workers_(threads, blockSize, workFactor), pool_(threads), join_(join) {
        const std::size_t blockRoom = MaxBlockLength(blockSize) + format::kOvershoot;
        for (std::size_t i = 0; i < static_cast<std::size_t>(threads) + kBlocksBeyondThreads; ++i)
            ring_.push_back(std::make_shared<EncodeTask>(workers_, blockRoom));
        intake_.StartBlock(Task(0).block.data());
    }

    // Hands the block the intake has filled to the pool and starts the next
    // one in the next task, joining first as many blocks as it takes to free
    // it. CodecOk or a block's failure.
    int TakeBlock() {
        EncodeTask& task = Task(submitted_);
        task.length = intake_.Length();
        std::memcpy(task.used, intake_.Used(), sizeof task.used);
        task.crc = intake_.Crc();
        pool_.Submit(ring_[submitted_ % ring_.size()]);
        ++submitted_;
        while (submitted_ - joined_ >= ring_.size()) {
            const int code = JoinNext();
            if (code != CodecOk) return code;
        }
        intake_.StartBlock(Task(submitted_).block.data());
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
        EncodeTask& task = Task(joined_);
        pool_.Wait(task);
        if (task.result != CodecOk) return task.result;
        combinedCrc_ = CombineCrc(combinedCrc_, task.crc);
        join_.Append(task.Bits(), task.bitCount);
        ++joined_;
        return CodecOk;
    }

    BlockIntake& intake_;
    // The encoders outlive the pool, whose workers use them.
    WorkerEncoders workers_;
    std::vector<std::shared_ptr<EncodeTask>> ring_;
    ThreadPool pool_;
    StreamJoin& join_;
    std::uint64_t submitted_ = 0;
    std::uint64_t joined_ = 0;
    std::uint32_t combinedCrc_ = 0;
};

// The stream header before the blocks, or its end after them.
void JoinFrame(StreamJoin& join, int blockSize, const std::uint32_t* combinedCrc) {
    unsigned char area[16];
    BitWriter bits;
    bits.Direct(area, sizeof area);
    if (combinedCrc == nullptr) {
        WriteStreamHeader(bits, blockSize);
    } else {
        WriteStreamEnd(bits, *combinedCrc);
    }
    join.Append(bits, area);
}

int EncodeStream(const ReadInput& read, const ByteSink& write, int threads, int blockSize, int workFactor) {
    BlockIntake intake(MaxBlockLength(blockSize));
    StreamJoin join(write);
    JoinFrame(join, blockSize, nullptr);
    BlockPipeline blocks(intake, threads, blockSize, workFactor, join);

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
        if (!join.Ok()) return CodecIoError;
    }
    intake.FlushRun();
    if (intake.Length() > 0) {
        const int code = blocks.TakeBlock();
        if (code != CodecOk) return code;
    }
    const int code = blocks.JoinAll();
    if (code != CodecOk) return code;

    const std::uint32_t combinedCrc = blocks.CombinedCrc();
    JoinFrame(join, blockSize, &combinedCrc);
    return join.Finish() ? CodecOk : CodecIoError;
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
