// The calling thread reads the source in large pieces and looks for block
// starts: the block signature at any bit offset. Every candidate goes to the
// pool, whose threads decode the block there on its own, with its own copy
// of the bytes. The calling thread then follows the chain of blocks from the
// stream's header: the block at the chain's position is taken when its
// decode succeeded with a matching block CRC, the chain moves on to where
// that block ended, and candidates inside it (a signature by chance in block
// data) are dropped. The combined CRC is checked at the end-of-stream marker.
//
// The output matches the one-thread loop's, pieces included: a piece of a
// stream's output is written once the chain holds at least one more byte
// after it (the one-thread loop then surely hands it back), the rest at the
// end of the stream. Anything else (a block that does not decode, a cut or
// damaged stream, bytes after a stream) hands over to the one-thread loop at
// the start of the stream concerned, which decodes it again, writes what it
// writes beyond the pieces written already and ends as it ends, so the
// results stay exactly its results.
#include "codec/parallel/parallel_decoder.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "codec/parallel/block_start_scan.h"
#include "codec/parallel/detached_block_decoder.h"
#include "codec/parallel/thread_pool.h"
#include "codec/stream/bit_reader.h"
#include "codec/stream/crc.h"
#include "codec/stream/stream_framing.h"

namespace norix::codec {
namespace {

// Blocks decoded ahead of the chain: one per thread, and one more queued so
// that a thread finishing its block finds the next one waiting while the
// calling thread writes. Each costs a block's output (and a copy of its
// compressed bytes) for as long as it is out.
constexpr std::size_t kJobsBeyondThreads = 1;
// Bytes a job gets beyond the next candidate: a block ending there needs
// none of them, but they keep the decoder from stopping short of its end.
constexpr std::size_t kJobSlack = 8;

// A decoded block's output area with what the decode left beside it. The
// area is reused from job to job, left uninitialised until written.
struct BlockOutput {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t room = 0;
    DecodedBlock block;

    // Room for at least `needed` bytes; what was held is gone.
    void Reserve(std::size_t needed) {
        if (needed <= room) return;
        bytes.reset(new unsigned char[needed]);
        room = needed;
    }
};

// One block decoder per worker of the pool, each set up by its worker at
// its first job.
using WorkerDecoders = std::vector<std::unique_ptr<DetachedBlockDecoder>>;

// The decode of the block at a candidate start, on the pool.
struct BlockJob : PoolTask {
    explicit BlockJob(WorkerDecoders& decoders) : decoders(decoders) {}

    void Run(int worker) override {
        try {
            std::unique_ptr<DetachedBlockDecoder>& decoder = decoders[static_cast<std::size_t>(worker)];
            if (!decoder) decoder = std::make_unique<DetachedBlockDecoder>();
            output.Reserve(BlockOutputRoom(blockSize));
            const BlockInput in{input.data(), input.size(), inputBase, startBit, blockSize};
            status = decoder->Decode(in, output.bytes.get(), output.block);
        } catch (const std::bad_alloc&) {
            output = BlockOutput{};
            output.block.failure = CodecMemError;
            status = BlockDecodeStatus::Failed;
        }
    }

    WorkerDecoders& decoders;
    std::uint64_t startBit = 0;   // in the same count as inputBase
    std::uint64_t inputBase = 0;  // byte position of input[0]
    std::vector<unsigned char> input;
    int blockSize = 0;
    BlockDecodeStatus status = BlockDecodeStatus::Failed;  // once run
    BlockOutput output;
};

enum class StreamOutcome { Ended, HandOver, WriteFailed };

struct Ahead {
    BlockMark mark;
    std::shared_ptr<BlockJob> job;  // null until dispatched
};

class ParallelDecompressor {
public:
    ParallelDecompressor(const ReadSource& read, const ByteSink& write, int threads, std::size_t pieceSize,
                         const ParallelTuning& tuning)
        : read_(read), write_(write), threads_(threads), tuning_(tuning), decoders_(static_cast<std::size_t>(threads)),
          piece_(pieceSize) {}

    ~ParallelDecompressor() { DropAhead(); }

    ParallelDecodeOutcome Run(HandOverPoint* handOver) {
        ReadMore();
        if (eof_ && window_.size() < tuning_.parallelFromBytes) {
            *handOver = HandOverPoint{};
            return ParallelDecodeOutcome::HandOver;
        }
        std::uint64_t streamStart = 0;
        for (int streamNumber = 1;; ++streamNumber) {
            const int blockSize =
                EnsureBytes(streamStart + kStreamHeaderBytes) ? ReadStreamHeader(At(streamStart)) : 0;
            if (blockSize == 0) return HandOver(streamNumber, streamStart, 0, handOver);
            std::uint64_t streamEnd = 0;
            const StreamOutcome outcome = DecodeStream(streamStart, blockSize, &streamEnd);
            if (outcome == StreamOutcome::WriteFailed) return ParallelDecodeOutcome::WriteFailed;
            if (outcome == StreamOutcome::HandOver) return HandOver(streamNumber, streamStart, written_, handOver);
            streamStart = streamEnd;
            if (!EnsureBytes(streamStart + 1) && eof_ && streamStart == DataEnd())
                return ParallelDecodeOutcome::Finished;
        }
    }

private:
    std::uint64_t DataEnd() const { return windowBase_ + window_.size(); }
    const unsigned char* At(std::uint64_t position) const { return window_.data() + (position - windowBase_); }

    ParallelDecodeOutcome HandOver(int streamNumber, std::uint64_t at, std::uint64_t written, HandOverPoint* point) {
        DropAhead();
        pool_.reset();
        point->streamNumber = streamNumber;
        point->sourceOffset = at;
        point->writtenOutput = written;
        return ParallelDecodeOutcome::HandOver;
    }

    // Reads one more piece of the source; false at its end.
    bool ReadMore() {
        if (eof_) return false;
        // Room made by dropping the bytes passed costs less than the window
        // growing, which holds its old and new buffers at once.
        if (window_.capacity() - window_.size() < tuning_.readPiece) TrimWindow(true);
        const std::size_t before = window_.size();
        window_.resize(before + tuning_.readPiece);
        const std::size_t got = read_(window_.data() + before, tuning_.readPiece);
        window_.resize(before + got);
        if (got < tuning_.readPiece) eof_ = true;
        return got > 0;
    }

    // True once the window holds the bytes before `end`.
    bool EnsureBytes(std::uint64_t end) {
        while (DataEnd() < end)
            if (!ReadMore() && DataEnd() < end) return false;
        return true;
    }

    // The `count` bits from `bit` on; the window must hold them.
    std::uint64_t BitsAt(std::uint64_t bit, int count) const {
        return PeekBits(window_.data(), bit - 8 * windowBase_, count);
    }

    void DropAhead() {
        for (Ahead& ahead : ahead_)
            if (ahead.job && pool_) pool_->Drop(*ahead.job);
        ahead_.clear();
    }

    // Scans what has been read since the last scan for candidates.
    void Scan() {
        std::vector<BlockMark> found;
        const std::size_t next = ScanBlockMarks(window_.data(), window_.size(),
                                                static_cast<std::size_t>(scanned_ - windowBase_), windowBase_,
                                                scanFromBit_, found);
        scanned_ = windowBase_ + next;
        for (const BlockMark& mark : found) ahead_.push_back({mark, nullptr});
    }

    std::size_t JobLimit() const { return static_cast<std::size_t>(threads_) + kJobsBeyondThreads; }

    std::size_t JobsInFlight() const {
        std::size_t count = 0;
        for (const Ahead& ahead : ahead_)
            if (ahead.job) ++count;
        return count;
    }

    std::shared_ptr<BlockJob> MakeJob(std::uint64_t startBit, std::uint64_t endByte) {
        auto job = std::make_shared<BlockJob>(decoders_);
        if (!spare_.empty()) {
            job->output = std::move(spare_.back());
            spare_.pop_back();
        }
        job->startBit = startBit;
        job->inputBase = startBit / 8;
        job->blockSize = blockSize_;
        job->input.assign(At(job->inputBase), At(std::min(endByte, DataEnd())));
        return job;
    }

    // Hands out the candidates whose successor is known (or the last one at
    // the end of the source), up to the end-of-stream marker that follows:
    // the next stream's blocks would be decoded with this stream's size.
    void Dispatch() {
        if (!pool_) pool_ = std::make_unique<ThreadPool>(threads_);
        std::size_t inFlight = JobsInFlight();
        for (std::size_t i = 0; i < ahead_.size() && inFlight < JobLimit(); ++i) {
            Ahead& ahead = ahead_[i];
            if (ahead.mark.kind == MarkKind::StreamEnd) return;
            if (ahead.job) continue;
            std::uint64_t end = DataEnd();
            if (i + 1 < ahead_.size()) {
                end = (ahead_[i + 1].mark.bit + 7) / 8 + kJobSlack;
            } else if (!eof_) {
                return;
            }
            ahead.job = MakeJob(ahead.mark.bit, end);
            pool_->Submit(ahead.job);
            ++inFlight;
        }
    }

    // Drops the candidates the chain has passed: signatures by chance inside
    // the blocks taken.
    void DropPassed() {
        while (!ahead_.empty() && ahead_.front().mark.bit < expect_) {
            if (ahead_.front().job) pool_->Drop(*ahead_.front().job);
            ahead_.pop_front();
        }
    }

    // True when a candidate end-of-stream marker lies ahead: no job goes out
    // beyond it before the chain has passed it, so reading on would only fill
    // the window.
    bool StreamEndAhead() const {
        for (const Ahead& ahead : ahead_)
            if (ahead.mark.kind == MarkKind::StreamEnd) return true;
        return false;
    }

    // Keeps the pool busy: reads and scans while few jobs are out.
    void Pump() {
        Dispatch();
        while (!eof_ && JobsInFlight() < JobLimit() && !StreamEndAhead() &&
               DataEnd() - expect_ / 8 < readAheadLimit_) {
            ReadMore();
            Scan();
            Dispatch();
        }
    }

    // The decode of the block at the chain's position, redone with more of
    // the source while it ran out of input. Null when the source ends first.
    std::shared_ptr<BlockJob> DecodedBlockAtChain() {
        std::shared_ptr<BlockJob> job;
        if (!ahead_.empty() && ahead_.front().mark.bit == expect_ && ahead_.front().job) {
            job = ahead_.front().job;
            pool_->Wait(*job);
        } else {
            job = MakeJob(expect_, DataEnd());
            pool_->SubmitFirst(job);
            pool_->Wait(*job);
        }
        while (job->status == BlockDecodeStatus::NeedsMore) {
            const std::uint64_t had = job->inputBase + job->input.size();
            if (had >= DataEnd()) {
                if (eof_) return nullptr;
                // A block beyond every candidate read so far: take more.
                EnsureBytes(had + std::max<std::uint64_t>(tuning_.readPiece, job->input.size()));
                Scan();
            }
            job = MakeJob(expect_, std::max<std::uint64_t>(DataEnd(), had));
            pool_->SubmitFirst(job);
            pool_->Wait(*job);
        }
        return job;
    }

    // Writes the whole pieces that have at least one byte after them; with
    // `all`, every byte. Each piece is put together through the blocks'
    // readers, across block ends.
    bool WritePieces(bool all) {
        const std::size_t pieceSize = piece_.size();
        for (;;) {
            const std::uint64_t left = confirmed_ - written_;
            if (!(left > pieceSize || (all && left > 0))) return true;
            const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(pieceSize, left));
            std::size_t gathered = 0;
            while (gathered < count) {
                const BlockOutput& front = unwritten_.front();
                if (!frontReader_) frontReader_.emplace(front.bytes.get(), front.block);
                const std::size_t take = static_cast<std::size_t>(
                    std::min<std::uint64_t>(count - gathered, front.block.expandedSize - frontWritten_));
                frontReader_->Read(piece_.data() + gathered, take);
                gathered += take;
                frontWritten_ += take;
                if (frontWritten_ == front.block.expandedSize) Recycle();
            }
            const bool wrote = write_(piece_.data(), count);
            written_ += count;
            if (!wrote) return false;
        }
    }

    // The front output is written: its area serves a later job.
    void Recycle() {
        if (spare_.size() < JobLimit() + 2) spare_.push_back(std::move(unwritten_.front()));
        unwritten_.pop_front();
        frontReader_.reset();
        frontWritten_ = 0;
    }

    // Forgets the bytes both the chain and the scan have passed, once they
    // are a read's worth and at least as many as the bytes kept: the window
    // then stays within about twice the bytes read ahead, its buffer is
    // reused rather than grown, and moving the kept bytes costs no more
    // than reading the dropped ones did.
    // `beforeGrowing`: whatever their count, as the window is full.
    void TrimWindow(bool beforeGrowing = false) {
        const std::uint64_t keep = std::min(expect_ / 8, scanned_);
        if (keep <= windowBase_) return;
        const std::uint64_t passed = keep - windowBase_;
        if (!beforeGrowing && (passed < tuning_.readPiece || passed < DataEnd() - keep)) return;
        window_.erase(window_.begin(), window_.begin() + static_cast<long>(passed));
        windowBase_ = keep;
    }

    StreamOutcome DecodeStream(std::uint64_t streamStart, int blockSize, std::uint64_t* streamEnd) {
        blockSize_ = blockSize;
        // A block takes at most about 20 bits per position; one such block
        // per job may be read ahead.
        readAheadLimit_ = (std::uint64_t{MaxBlockLength(blockSize_)} * 3 + 65536) * JobLimit();
        expect_ = 8 * (streamStart + kStreamHeaderBytes);
        scanFromBit_ = expect_;
        DropAhead();
        // Candidates seen before this stream began are gone with DropAhead;
        // scan from the stream's first block on.
        scanned_ = streamStart + kStreamHeaderBytes;
        TrimWindow();
        unwritten_.clear();
        frontReader_.reset();
        frontWritten_ = 0;
        confirmed_ = 0;
        written_ = 0;
        std::uint32_t combinedCrc = 0;
        Scan();

        for (;;) {
            DropPassed();
            Pump();
            // The chain's next field: a block signature or the end marker
            // with the combined CRC.
            if (!EnsureBytes((expect_ + kMarkBits + 7) / 8)) return StreamOutcome::HandOver;
            MarkKind mark = MarkKind::Block;
            if (!MarkOfBits(BitsAt(expect_, kMarkBits), &mark)) return StreamOutcome::HandOver;
            if (mark == MarkKind::StreamEnd) {
                const std::uint64_t end = (expect_ + kStreamEndBits + 7) / 8;
                if (!EnsureBytes(end)) return StreamOutcome::HandOver;
                if (static_cast<std::uint32_t>(BitsAt(expect_ + kMarkBits, 32)) != combinedCrc)
                    return StreamOutcome::HandOver;
                if (!WritePieces(true)) return StreamOutcome::WriteFailed;
                DropAhead();
                *streamEnd = end;
                return StreamOutcome::Ended;
            }

            const std::shared_ptr<BlockJob> job = DecodedBlockAtChain();
            if (!job || job->status != BlockDecodeStatus::Done) return StreamOutcome::HandOver;
            if (!ahead_.empty() && ahead_.front().mark.bit == expect_) ahead_.pop_front();
            combinedCrc = CombineCrc(combinedCrc, job->output.block.crc);
            expect_ = job->output.block.endBit;
            confirmed_ += job->output.block.expandedSize;
            unwritten_.push_back(std::move(job->output));
            if (!WritePieces(false)) return StreamOutcome::WriteFailed;
            TrimWindow();
        }
    }

    const ReadSource& read_;
    const ByteSink& write_;
    int threads_;
    ParallelTuning tuning_;

    // The source from windowBase_ on, positions counted from where it stood.
    std::vector<unsigned char> window_;
    std::uint64_t windowBase_ = 0;
    bool eof_ = false;
    std::uint64_t scanned_ = 0;      // first byte not yet scanned for candidates
    std::uint64_t scanFromBit_ = 0;
    std::uint64_t readAheadLimit_ = 0;

    // The decoders outlive the pool, whose workers use them.
    WorkerDecoders decoders_;
    std::unique_ptr<ThreadPool> pool_;
    std::deque<Ahead> ahead_;        // candidates after the chain's position, in order

    int blockSize_ = 0;              // the current stream's
    std::uint64_t expect_ = 0;       // bit where the chain's next signature must start
    std::deque<BlockOutput> unwritten_;  // the chain's outputs not yet written, in order
    std::optional<DecodedBlockReader> frontReader_;  // reads the first of them, once started
    std::uint64_t frontWritten_ = 0; // bytes of the first of them written
    std::uint64_t confirmed_ = 0;    // the stream's output taken along the chain
    std::uint64_t written_ = 0;      // the stream's output written so far
    std::vector<BlockOutput> spare_; // written outputs' areas, for later jobs
    std::vector<unsigned char> piece_;
};

}  // namespace

ParallelDecodeOutcome DecodeStreamsParallel(const ReadSource& read, const ByteSink& write, int threads,
                                            std::size_t pieceSize, const ParallelTuning& tuning,
                                            HandOverPoint* handOver) {
    ParallelDecompressor decompressor(read, write, std::max(threads, 1), pieceSize, tuning);
    return decompressor.Run(handOver);
}

}  // namespace norix::codec
