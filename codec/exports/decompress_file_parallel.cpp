// The whole-file decompressor on several threads. The calling thread reads
// the source in large pieces and looks for block starts: the block signature
// at any bit offset. Every candidate goes to a pool of threads that decodes
// the block there on its own, with its own copy of the bytes. The calling
// thread then follows the chain of blocks from the stream's header: the
// block at the chain's position is taken when its decode succeeded with a
// matching block CRC, the chain moves on to where that block ended, and
// candidates inside it (a signature by chance in block data) are dropped.
// The combined CRC is checked at the end-of-stream marker.
//
// The output matches the one-thread loop's, pieces included: a 5000-byte
// piece of a stream's output is written once the chain holds at least one
// more byte after it (the one-thread loop then surely hands it back), the
// rest at the end of the stream. Anything else (a block that does not
// decode, a cut or damaged stream, bytes after a stream, a read that fails)
// hands over to the one-thread loop at the start of the stream concerned,
// which decodes it again, writes what it writes beyond the pieces written
// already and ends as it ends, so the results stay exactly its results.
#include <algorithm>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "codec/exports/block_decode_pool.h"
#include "codec/exports/block_mark_scan.h"
#include "codec/exports/codec_file.h"
#include "codec/exports/codec_file_internal.h"
#include "codec/stream/crc.h"
#include "codec/stream/format_constants.h"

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

constexpr std::uint64_t kEndMarkerAndCrcBits = 48 + 32;

enum class StreamOutcome { Ended, HandOver, WriteFailed };

struct Ahead {
    BlockMark mark;
    std::shared_ptr<BlockJob> job;  // null until dispatched
};

class ParallelDecompressor {
public:
    ParallelDecompressor(std::FILE* source, std::FILE* destination, int threads, const FileProgress* progress,
                         const detail::ParallelTuning& tuning)
        : source_(source), destination_(destination), threads_(threads), progress_(progress), tuning_(tuning) {}

    ~ParallelDecompressor() { DropAhead(); }

    // Decodes what it can; *handOver tells where the one-thread loop must
    // take over. False when the output could not be written.
    bool Run(detail::ResumePoint* handOver, bool* finished) {
        *finished = false;
        ReadMore();
        if (eof_ && window_.size() < tuning_.parallelFromBytes) {
            *handOver = detail::ResumePoint{};
            handOverAt_ = 0;
            return true;
        }
        std::uint64_t streamStart = 0;
        for (int streamNumber = 1;; ++streamNumber) {
            if (!EnsureBytes(streamStart + 4) || !IsStreamHeader(streamStart)) {
                return HandOver(streamNumber, streamStart, 0, handOver);
            }
            std::uint64_t streamEnd = 0;
            const StreamOutcome outcome = DecodeStream(streamStart, &streamEnd);
            if (outcome == StreamOutcome::WriteFailed) return false;
            if (outcome == StreamOutcome::HandOver) return HandOver(streamNumber, streamStart, written_, handOver);
            streamStart = streamEnd;
            if (!EnsureBytes(streamStart + 1) && eof_ && streamStart == DataEnd()) {
                *finished = true;
                return true;
            }
        }
    }

    std::uint64_t HandOverAt() const { return handOverAt_; }

private:
    std::uint64_t DataEnd() const { return windowBase_ + window_.size(); }
    const unsigned char* At(std::uint64_t position) const { return window_.data() + (position - windowBase_); }

    bool HandOver(int streamNumber, std::uint64_t at, std::uint64_t written, detail::ResumePoint* point) {
        DropAhead();
        pool_.reset();
        point->streamNumber = streamNumber;
        point->writtenOutput = written;
        handOverAt_ = at;
        return true;
    }

    // Reads one more piece of the source; false at its end.
    bool ReadMore() {
        if (eof_) return false;
        // Room made by dropping the bytes passed costs less than the window
        // growing, which holds its old and new buffers at once.
        if (window_.capacity() - window_.size() < tuning_.readPiece) TrimWindow(true);
        const std::size_t before = window_.size();
        window_.resize(before + tuning_.readPiece);
        const std::size_t got = std::fread(window_.data() + before, 1, tuning_.readPiece, source_);
        window_.resize(before + got);
        if (got < tuning_.readPiece) eof_ = true;
        ReportSourcePosition(progress_, source_);
        return got > 0;
    }

    // True once the window holds the bytes before `end`.
    bool EnsureBytes(std::uint64_t end) {
        while (DataEnd() < end)
            if (!ReadMore() && DataEnd() < end) return false;
        return true;
    }

    // The `count` (up to 56) bits from `bit` on; the window must hold them.
    std::uint64_t ReadBits(std::uint64_t bit, int count) const {
        const std::uint64_t last = (bit + count - 1) / 8;
        std::uint64_t value = 0;
        for (std::uint64_t i = bit / 8; i <= last; ++i) value = (value << 8) | *At(i);
        const int unused = static_cast<int>(8 * (last + 1) - (bit + count));
        return (value >> unused) & ((std::uint64_t{1} << count) - 1);
    }

    bool IsStreamHeader(std::uint64_t at) const {
        const unsigned char* p = At(at);
        const int digit = p[3] - format::kBlockSizeDigitBase;
        return std::memcmp(p, format::kStreamSignature, 3) == 0 && digit >= format::kMinBlockSize &&
               digit <= format::kMaxBlockSize;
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
        auto job = std::make_shared<BlockJob>();
        if (!spare_.empty()) {
            job->output = std::move(spare_.back());
            spare_.pop_back();
        }
        job->startBit = startBit;
        job->inputBase = startBit / 8;
        job->capacity = capacity_;
        job->input.assign(At(job->inputBase), At(std::min(endByte, DataEnd())));
        return job;
    }

    // Hands out the candidates whose successor is known (or the last one at
    // the end of the source), up to the end-of-stream marker that follows:
    // the next stream's blocks would be decoded with this stream's size.
    void Dispatch() {
        if (!pool_) pool_ = std::make_unique<BlockDecodePool>(threads_);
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
            pool_->DecodeFirst(job);
        }
        while (job->status == BlockJob::Status::NeedsMore) {
            const std::uint64_t had = job->inputBase + job->input.size();
            if (had >= DataEnd()) {
                if (eof_) return nullptr;
                // A block beyond every candidate read so far: take more.
                EnsureBytes(had + std::max<std::uint64_t>(tuning_.readPiece, job->input.size()));
                Scan();
            }
            job = MakeJob(expect_, std::max<std::uint64_t>(DataEnd(), had));
            pool_->DecodeFirst(job);
        }
        return job;
    }

    bool WritePiece(const unsigned char* bytes, std::size_t count) {
        std::fwrite(bytes, 1, count, destination_);
        written_ += count;
        return std::ferror(destination_) == 0;
    }

    // Writes the whole pieces that have at least one byte after them; with
    // `all`, every byte. Each piece is put together through the blocks'
    // readers, across block ends.
    bool WriteOutput(bool all) {
        for (;;) {
            const std::uint64_t left = confirmed_ - written_;
            if (!(left > static_cast<std::uint64_t>(kFileBufferSize) || (all && left > 0))) return true;
            const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kFileBufferSize, left));
            std::size_t gathered = 0;
            while (gathered < count) {
                const BlockOutput& front = unwritten_.front();
                if (!frontReader_) frontReader_.emplace(front);
                const std::size_t take =
                    static_cast<std::size_t>(std::min<std::uint64_t>(count - gathered, front.expandedSize - frontWritten_));
                frontReader_->Read(piece_ + gathered, take);
                gathered += take;
                frontWritten_ += take;
                if (frontWritten_ == front.expandedSize) Recycle();
            }
            std::fwrite(piece_, 1, count, destination_);
            written_ += count;
            if (std::ferror(destination_) != 0) return false;
        }
    }

    // The front output is written: its buffer serves a later job.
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

    StreamOutcome DecodeStream(std::uint64_t streamStart, std::uint64_t* streamEnd) {
        const int digit = At(streamStart)[3] - format::kBlockSizeDigitBase;
        capacity_ = format::kBlockSizeUnit * static_cast<std::uint32_t>(digit);
        // A block takes at most about 20 bits per position; one such block
        // per job may be read ahead.
        readAheadLimit_ = (std::uint64_t{capacity_} * 3 + 65536) * JobLimit();
        expect_ = 8 * (streamStart + 4);
        scanFromBit_ = expect_;
        DropAhead();
        // Candidates seen before this stream began are gone with DropAhead;
        // scan from the stream's first block on.
        scanned_ = streamStart + 4;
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
            if (!EnsureBytes((expect_ + 48 + 7) / 8)) return StreamOutcome::HandOver;
            const std::uint64_t field = ReadBits(expect_, 48);
            if (field == kEndOfStreamPattern) {
                const std::uint64_t end = (expect_ + kEndMarkerAndCrcBits + 7) / 8;
                if (!EnsureBytes(end)) return StreamOutcome::HandOver;
                if (static_cast<std::uint32_t>(ReadBits(expect_ + 48, 32)) != combinedCrc)
                    return StreamOutcome::HandOver;
                if (!WriteOutput(true)) return StreamOutcome::WriteFailed;
                DropAhead();
                *streamEnd = end;
                return StreamOutcome::Ended;
            }
            if (field != kBlockSignaturePattern) return StreamOutcome::HandOver;

            const std::shared_ptr<BlockJob> job = DecodedBlockAtChain();
            if (!job || job->status != BlockJob::Status::Done) return StreamOutcome::HandOver;
            if (!ahead_.empty() && ahead_.front().mark.bit == expect_) ahead_.pop_front();
            confirmed_ += job->output.expandedSize;
            unwritten_.push_back(std::move(job->output));
            combinedCrc = CombineCrc(combinedCrc, job->crc);
            expect_ = job->endBit;
            if (!WriteOutput(false)) return StreamOutcome::WriteFailed;
            TrimWindow();
        }
    }

    std::FILE* source_;
    std::FILE* destination_;
    int threads_;
    const FileProgress* progress_;
    detail::ParallelTuning tuning_;

    // The source from windowBase_ on, positions counted from where it stood.
    std::vector<unsigned char> window_;
    std::uint64_t windowBase_ = 0;
    bool eof_ = false;
    std::uint64_t scanned_ = 0;      // first byte not yet scanned for candidates
    std::uint64_t scanFromBit_ = 0;
    std::uint64_t readAheadLimit_ = 0;

    std::unique_ptr<BlockDecodePool> pool_;
    std::deque<Ahead> ahead_;        // candidates after the chain's position, in order

    std::uint32_t capacity_ = 0;
    std::uint64_t expect_ = 0;       // bit where the chain's next signature must start
    std::deque<BlockOutput> unwritten_;  // the chain's outputs not yet written, in order
    std::optional<BlockOutputReader> frontReader_;  // reads the first of them, once started
    std::uint64_t frontWritten_ = 0; // bytes of the first of them written
    std::uint64_t confirmed_ = 0;    // the stream's output taken along the chain
    std::uint64_t written_ = 0;      // the stream's output written so far
    std::vector<BlockOutput> spare_; // written outputs' buffers, for later jobs
    unsigned char piece_[kFileBufferSize];
    std::uint64_t handOverAt_ = 0;
};

}  // namespace

int ProcessorCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

bool detail::DecompressFileStreamTuned(std::FILE*& source, std::FILE*& destination, int threads, int* error,
                                       const FileProgress* progress, const ParallelTuning& tuning) {
    if (threads <= 1) return DecompressFileStream(source, destination, error, progress);
    if (std::ferror(destination) != 0 || std::ferror(source) != 0) return detail::DecompressionFailed(error, CodecIoError);
    // The one-thread loop reads its pieces from here on; taking over from
    // it needs the source to be positioned again.
    const long origin = std::ftell(source);
    if (origin < 0 || std::fseek(source, origin, SEEK_SET) != 0)
        return DecompressFileStream(source, destination, error, progress);

    detail::ResumePoint from;
    std::uint64_t at = 0;
    // The library's callers get codes, never exceptions: no memory for the
    // window or the threads is no memory to decode.
    try {
        ParallelDecompressor decompressor(source, destination, threads, progress, tuning);
        bool finished = false;
        if (!decompressor.Run(&from, &finished)) return detail::DecompressionFailed(error, CodecIoError);
        if (finished) {
            if (std::ferror(source) != 0) return detail::DecompressionFailed(error, CodecIoError);
            return detail::FinishDecompression(source, destination, error);
        }
        at = decompressor.HandOverAt();
    } catch (const std::exception&) {
        return detail::DecompressionFailed(error, CodecMemError);
    }

    // The one-thread loop reads the source in pieces from the origin on, and
    // a stream starting inside a piece finds the rest of it carried over.
    std::clearerr(source);
    const std::uint64_t inPiece = at % kFileBufferSize;
    unsigned char piece[kFileBufferSize];
    if (std::fseek(source, origin + static_cast<long>(at - inPiece), SEEK_SET) != 0)
        return detail::DecompressionFailed(error, CodecIoError);
    if (inPiece != 0) {
        const std::size_t got = std::fread(piece, 1, kFileBufferSize, source);
        if (std::ferror(source) != 0) return detail::DecompressionFailed(error, CodecIoError);
        from.carried = piece + inPiece;
        from.carriedCount = got > inPiece ? static_cast<int>(got - inPiece) : 0;
    }
    return detail::DecompressStreamsFrom(source, destination, error, progress, from);
}

bool DecompressFileStreamParallel(std::FILE*& source, std::FILE*& destination, int threads, int* error,
                                  const FileProgress* progress) {
    return detail::DecompressFileStreamTuned(source, destination, threads, error, progress, detail::ParallelTuning{});
}

}  // namespace norix::codec
