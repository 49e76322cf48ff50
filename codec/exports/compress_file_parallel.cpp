// The whole-file compressor on several threads: the input is cut into blocks
// on the calling thread exactly as the one-thread encoder cuts it, a batch of
// blocks is sorted and coded at once, one block per thread, and their bit
// strings are joined in order behind the stream header, so the stream is the
// one the one-thread encoder writes, bit for bit.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "codec/exports/codec_file.h"
#include "codec/exports/codec_file_internal.h"
#include "codec/stream/crc.h"
#include "codec/stream/encoder.h"
#include "codec/stream/format_constants.h"

namespace norix::codec {
namespace {

// One encoder stream whose state serves as the work area of one thread.
class Encoder {
public:
    Encoder() { init_ = EncoderInit(&stream_, format::kExportBlockSize, format::kExportWorkFactor); }
    ~Encoder() {
        if (init_ == CodecOk) EncoderEnd(&stream_);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    bool Ready() const { return init_ == CodecOk; }
    EncoderState& State() { return *static_cast<EncoderState*>(stream_.state); }

private:
    CodecStream stream_;
    int init_ = CodecMemError;
};

// A block cut from the input, and its bits once coded.
struct BlockJob {
    std::vector<unsigned char> bytes;
    bool used[256];
    std::uint32_t crc = 0;
    std::vector<unsigned char> coded;
    std::uint64_t bits = 0;
};

// Where the input comes from: up to `capacity` bytes into `buffer`, 0 at the
// end; *failed set when the source could not be read.
using ReadInput = std::function<std::size_t(unsigned char* buffer, std::size_t capacity, bool* failed)>;
// Where the stream goes; false when the bytes were refused.
using WriteOutput = std::function<bool(const unsigned char* bytes, std::size_t count)>;

// Bits in order onto the destination, most significant first.
class BitSink {
public:
    explicit BitSink(const WriteOutput& write) : write_(write) {}

    void Put(std::uint32_t value, int count) {
        accumulator_ = (accumulator_ << count) | value;
        live_ += count;
        while (live_ >= 8) {
            live_ -= 8;
            pending_.push_back(static_cast<unsigned char>(accumulator_ >> live_));
        }
        if (pending_.size() >= 65536) Drain();
    }

    void PutBytes(const unsigned char* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) Put(bytes[i], 8);
    }

    // The first `bits` bits of `bytes`.
    void PutBits(const unsigned char* bytes, std::uint64_t bits) {
        const std::size_t whole = static_cast<std::size_t>(bits / 8);
        PutBytes(bytes, whole);
        const int rest = static_cast<int>(bits % 8);
        if (rest > 0) Put(static_cast<std::uint32_t>(bytes[whole] >> (8 - rest)), rest);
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
        if (!pending_.empty() && !write_(pending_.data(), pending_.size())) ok_ = false;
        pending_.clear();
    }

    const WriteOutput& write_;
    std::uint64_t accumulator_ = 0;
    int live_ = 0;
    std::vector<unsigned char> pending_;
    bool ok_ = true;
};

// Codes the batch, block i on encoder i; false if any block did not fit.
bool CodeBatch(std::vector<BlockJob>& batch, std::size_t count, std::vector<std::unique_ptr<Encoder>>& encoders) {
    std::vector<char> fitted(count, 0);
    auto code = [&](std::size_t i) {
        EncoderState& s = encoders[i]->State();
        BlockJob& job = batch[i];
        job.bits = CompressDetachedBlock(s, job.bytes.data(), static_cast<std::uint32_t>(job.bytes.size()),
                                         job.used, job.crc);
        fitted[i] = job.bits != 0;
        if (fitted[i]) job.coded.assign(CompressedBytes(s), CompressedBytes(s) + s.compressedLength);
    };
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < count; ++i) helpers.emplace_back(code, i);
    code(0);
    for (std::thread& t : helpers) t.join();
    for (std::size_t i = 0; i < count; ++i)
        if (!fitted[i]) return false;
    return true;
}

// Moves the block the intake has filled into `job` and starts the next one.
void TakeBlock(EncoderState& intake, BlockJob& job) {
    job.bytes.assign(intake.block, intake.block + intake.blockLength);
    std::memcpy(job.used, intake.used, sizeof job.used);
    job.crc = ~intake.blockCrc;
    PrepareNewBlock(intake);
}

// The whole stream from `read` to `write`, blocks coded on `threads` threads.
int CompressStreamParallel(const ReadInput& read, const WriteOutput& write, int threads) {
    if (threads < 1) threads = 1;
    Encoder intakeEncoder;
    std::vector<std::unique_ptr<Encoder>> encoders;
    for (int i = 0; i < threads; ++i) {
        encoders.push_back(std::make_unique<Encoder>());
        if (!encoders.back()->Ready()) return CodecMemError;
    }
    if (!intakeEncoder.Ready()) return CodecMemError;
    EncoderState& intake = intakeEncoder.State();

    BitSink sink(write);
    sink.PutBytes(format::kStreamSignature, 3);
    sink.Put(format::kBlockSizeDigitBase + format::kExportBlockSize, 8);
    std::uint32_t combinedCrc = 0;

    std::vector<BlockJob> batch(static_cast<std::size_t>(threads));
    std::size_t filled = 0;
    auto flushBatch = [&]() {
        if (filled == 0) return true;
        if (!CodeBatch(batch, filled, encoders)) return false;
        for (std::size_t i = 0; i < filled; ++i) {
            combinedCrc = CombineCrc(combinedCrc, batch[i].crc);
            sink.PutBits(batch[i].coded.data(), batch[i].bits);
        }
        filled = 0;
        return true;
    };

    std::vector<unsigned char> piece(64 * 1024);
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
                TakeBlock(intake, batch[filled++]);
                if (filled == batch.size() && !flushBatch()) return CodecFailure;
            }
        }
        if (!sink.Ok()) return CodecIoError;
    }
    FlushRun(intake);
    if (intake.blockLength > 0) TakeBlock(intake, batch[filled++]);
    if (!flushBatch()) return CodecFailure;

    sink.PutBytes(format::kEndOfStreamMarker, 6);
    sink.Put(combinedCrc >> 16, 16);
    sink.Put(combinedCrc & 0xFFFFu, 16);
    return sink.Finish() ? CodecOk : CodecIoError;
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
    const int code = CompressStreamParallel(read, write, threads);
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
    return CompressStreamParallel(read, write, threads);
}

}  // namespace norix::codec
