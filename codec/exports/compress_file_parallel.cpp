// The whole-file compressor on several threads: the calling thread reads the
// input and cuts it into blocks exactly as the one-thread encoder cuts it,
// while a pool of threads that lives as long as the stream sorts and codes
// the blocks it has cut; the calling thread joins their bit strings in order
// behind the stream header as soon as each next one is coded, so the stream
// is the one the one-thread encoder writes, bit for bit. The pool's ring of
// slots bounds the blocks in flight: the intake waits for the oldest block
// to be joined before it hands over another.
#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <vector>

#include "codec/exports/block_encode_pool.h"
#include "codec/exports/codec_file.h"
#include "codec/exports/codec_file_internal.h"
#include "codec/stream/crc.h"
#include "codec/stream/encoder.h"
#include "codec/stream/format_constants.h"

namespace norix::codec {
namespace {

// Bytes per read of the input, and the output gathered before it is written.
constexpr std::size_t kReadPiece = 64 * 1024;
constexpr std::size_t kWritePiece = 64 * 1024;

// Where the input comes from: up to `capacity` bytes into `buffer`, 0 at the
// end; *failed set when the source could not be read.
using ReadInput = std::function<std::size_t(unsigned char* buffer, std::size_t capacity, bool* failed)>;
// Where the stream goes; false when the bytes were refused.
using WriteOutput = std::function<bool(const unsigned char* bytes, std::size_t count)>;

// Bits in order onto the destination, most significant first.
class BitSink {
public:
    explicit BitSink(const WriteOutput& write) : write_(write) { pending_.reserve(kWritePiece + 16); }

    void Put(std::uint32_t value, int count) {
        accumulator_ = (accumulator_ << count) | value;
        live_ += count;
        while (live_ >= 8) {
            live_ -= 8;
            pending_.push_back(static_cast<unsigned char>(accumulator_ >> live_));
        }
        if (pending_.size() >= kWritePiece) Drain();
    }

    void PutBytes(const unsigned char* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) Put(bytes[i], 8);
    }

    // The first `bits` bits of `bytes`: whole bytes shifted by the bits
    // already waiting, a byte at a time rather than a bit at a time.
    void PutBits(const unsigned char* bytes, std::uint64_t bits) {
        std::size_t whole = static_cast<std::size_t>(bits / 8);
        while (whole > 0) {
            const std::size_t count = std::min(whole, kWritePiece);
            const std::size_t at = pending_.size();
            pending_.resize(at + count);
            unsigned char* out = pending_.data() + at;
            if (live_ == 0) {
                std::memcpy(out, bytes, count);
            } else {
                const int shift = live_;
                std::uint32_t carry = static_cast<std::uint32_t>(accumulator_) & ((1u << shift) - 1);
                for (std::size_t i = 0; i < count; ++i) {
                    out[i] = static_cast<unsigned char>((carry << (8 - shift)) | (bytes[i] >> shift));
                    carry = bytes[i] & ((1u << shift) - 1);
                }
                accumulator_ = carry;
            }
            bytes += count;
            whole -= count;
            if (pending_.size() >= kWritePiece) Drain();
        }
        const int rest = static_cast<int>(bits % 8);
        if (rest > 0) Put(static_cast<std::uint32_t>(bytes[0] >> (8 - rest)), rest);
    }

    // Pads the last byte with 0 bits; false if the file refused a byte.
    bool Finish() {
        if (live_ > 0) Put(0, 8 - live_);
        Drain();
        return ok_;
    }

    bool Ok() const { return ok_; }

private:
    void Drain() {
        if (!pending_.empty() && ok_ && !write_(pending_.data(), pending_.size())) ok_ = false;
        pending_.clear();
    }

    const WriteOutput& write_;
    std::uint64_t accumulator_ = 0;
    int live_ = 0;
    std::vector<unsigned char> pending_;
    bool ok_ = true;
};

// The blocks of one stream: cut on the caller's thread, coded by the pool,
// joined in order into the sink.
class BlockPipeline {
public:
    BlockPipeline(EncoderState& intake, int threads, BitSink& sink)
        : intake_(intake), pool_(threads, format::kExportBlockSize, format::kExportWorkFactor), sink_(sink) {}

    // Hands the block the intake has filled to the pool and starts the next
    // one, joining first as many blocks as it takes to free a slot.
    // CodecOk or the pool's failure.
    int TakeBlock() {
        while (submitted_ - joined_ >= pool_.SlotCount()) {
            const int code = JoinNext();
            if (code != CodecOk) return code;
        }
        EncodeSlot& slot = pool_.Slot(submitted_);
        slot.data.assign(intake_.block, intake_.block + intake_.blockLength);
        std::memcpy(slot.used, intake_.used, sizeof slot.used);
        slot.crc = ~intake_.blockCrc;
        PrepareNewBlock(intake_);
        pool_.Submit(submitted_++);
        return JoinReady();
    }

    // Joins the blocks coded so far, in order, without waiting.
    int JoinReady() {
        while (joined_ < submitted_ && pool_.Ready(joined_)) {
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
    int JoinNext() {
        const int code = pool_.Wait(joined_);
        if (code != CodecOk) return code;
        const EncodeSlot& slot = pool_.Slot(joined_);
        combinedCrc_ = CombineCrc(combinedCrc_, slot.crc);
        sink_.PutBits(slot.data.data(), slot.bits);
        ++joined_;
        return CodecOk;
    }

    EncoderState& intake_;
    BlockEncodePool pool_;
    BitSink& sink_;
    std::uint64_t submitted_ = 0;
    std::uint64_t joined_ = 0;
    std::uint32_t combinedCrc_ = 0;
};

// The whole stream from `read` to `write`, blocks coded on `threads` threads.
int CompressStreamParallel(const ReadInput& read, const WriteOutput& write, int threads) {
    // Used for its intake alone (the first run-length stage and the block
    // CRC): its sorting arrays are never touched and take no memory pages.
    OwnedEncoder intakeEncoder(format::kExportBlockSize, format::kExportWorkFactor);
    if (!intakeEncoder.Ready()) return CodecMemError;
    EncoderState& intake = intakeEncoder.State();

    BitSink sink(write);
    sink.PutBytes(format::kStreamSignature, 3);
    sink.Put(format::kBlockSizeDigitBase + format::kExportBlockSize, 8);
    BlockPipeline blocks(intake, threads, sink);

    std::vector<unsigned char> piece(kReadPiece);
    for (;;) {
        bool failed = false;
        const std::size_t got = read(piece.data(), piece.size(), &failed);
        if (failed) return CodecIoError;
        if (got == 0) break;
        const unsigned char* in = piece.data();
        std::size_t left = got;
        while (left > 0) {
            const std::uint32_t taken = AppendInputBytes(intake, in, static_cast<std::uint32_t>(left));
            in += taken;
            left -= taken;
            // The one-thread encoder closes a block as soon as it is full,
            // before it looks at more input.
            if (intake.blockLength >= intake.fillLimit) {
                const int code = blocks.TakeBlock();
                if (code != CodecOk) return code;
            }
        }
        const int code = blocks.JoinReady();
        if (code != CodecOk) return code;
        if (!sink.Ok()) return CodecIoError;
    }
    FlushRun(intake);
    if (intake.blockLength > 0) {
        const int code = blocks.TakeBlock();
        if (code != CodecOk) return code;
    }
    const int code = blocks.JoinAll();
    if (code != CodecOk) return code;

    const std::uint32_t combinedCrc = blocks.CombinedCrc();
    sink.PutBytes(format::kEndOfStreamMarker, 6);
    sink.Put(combinedCrc >> 16, 16);
    sink.Put(combinedCrc & 0xFFFFu, 16);
    return sink.Finish() ? CodecOk : CodecIoError;
}

// The library's callers get codes, never exceptions: no memory for a buffer
// or a thread is no memory to compress.
int CompressStreamParallelOrFail(const ReadInput& read, const WriteOutput& write, int threads) {
    try {
        return CompressStreamParallel(read, write, threads);
    } catch (const std::exception&) {
        return CodecMemError;
    }
}

}  // namespace

int CompressFileStreamParallel(std::FILE*& source, std::FILE*& destination, int threads,
                               const FileProgress* progress) {
    if (threads <= 1) return CompressFileStream(source, destination, progress);
    if (std::ferror(source) != 0 || std::ferror(destination) != 0) return CodecIoError;
    const ReadInput read = [&](unsigned char* buffer, std::size_t capacity, bool* failed) -> std::size_t {
        if (AtEndOfFile(source)) return 0;
        const std::size_t got = std::fread(buffer, 1, capacity, source);
        if (std::ferror(source) != 0) {
            *failed = true;
            return 0;
        }
        ReportSourcePosition(progress, source);
        return got;
    };
    const WriteOutput write = [&](const unsigned char* bytes, std::size_t count) {
        return std::fwrite(bytes, 1, count, destination) == count;
    };
    const int code = CompressStreamParallelOrFail(read, write, threads);
    if (code != CodecOk) return code;
    return detail::FinishCompression(source, destination);
}

int CompressBufferParallel(const unsigned char* data, std::size_t size, int threads,
                           std::vector<unsigned char>* compressed, const std::function<void(std::uint64_t)>& consumed) {
    compressed->clear();
    std::size_t taken = 0;
    const ReadInput read = [&](unsigned char* buffer, std::size_t capacity, bool*) {
        const std::size_t count = std::min(capacity, size - taken);
        if (count > 0) std::memcpy(buffer, data + taken, count);
        taken += count;
        if (consumed) consumed(taken);
        return count;
    };
    const WriteOutput write = [&](const unsigned char* bytes, std::size_t count) {
        compressed->insert(compressed->end(), bytes, bytes + count);
        return true;
    };
    return CompressStreamParallelOrFail(read, write, threads);
}

}  // namespace norix::codec
