// The whole-file decompressor on two threads, as a pipeline of the decoder's
// own stages: one thread reads the source and parses each block (header,
// symbols, the links of the inverse transform), the calling thread emits the
// blocks in order (inverse transform, run-length stage, block and stream
// CRCs) and writes them. The pieces written, the results and what is written
// before a damaged block are those of DecompressFileStream: the source is read
// in the same 5000-byte pieces, the output goes out in the same 5000-byte
// pieces, and a piece is written exactly when the one-thread loop would hand
// it back: when it is full and more output or more input is needed, or at a
// stream's end. A piece that a failure cuts short is dropped, as there.
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "codec/exports/codec_file.h"
#include "codec/exports/codec_file_internal.h"
#include "codec/stream/crc.h"
#include "codec/stream/decoder.h"

namespace norix::codec {
namespace {

// What the parsing thread hands to the emitting one, in stream order.
struct ParsedItem {
    enum Kind { Block, StreamEnd, Finished, Failed } kind = Failed;
    int code = CodecOk;                  // Failed: the result code
    // How the parser met the end of its input after the previous item: the
    // one-thread loop reads ahead whenever a call starts with no input left,
    // so a wait right at the start counts only if no call ended in between
    // (startedDry); any other wait always counts (waited).
    bool startedDry = false;
    bool waited = false;
    std::uint32_t* positions = nullptr;  // Block: the linked positions (owned by the item)
    std::uint32_t length = 0;
    bool randomised = false;
    std::uint32_t storedCrc = 0;         // Block: the block CRC; StreamEnd: the combined CRC
    OutputProgress output;
};

// A queue of at most kDepth parsed items: with the one being emitted and the
// one being parsed, three position arrays are in use at most.
class ItemQueue {
public:
    static constexpr std::size_t kDepth = 1;

    // False when the consumer has stopped listening.
    bool Push(const ParsedItem& item) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return items_.size() < kDepth || stopped_; });
        if (stopped_) return false;
        items_.push_back(item);
        changed_.notify_all();
        return true;
    }

    ParsedItem Pop() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !items_.empty(); });
        ParsedItem item = items_.front();
        items_.pop_front();
        changed_.notify_all();
        return item;
    }

    // Stops the producer and frees whatever it left.
    void Stop() {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        for (ParsedItem& item : items_) std::free(item.positions);
        items_.clear();
        changed_.notify_all();
    }

    bool Stopped() {
        std::lock_guard<std::mutex> lock(mutex_);
        return stopped_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ParsedItem> items_;
    bool stopped_ = false;
};

// The reading and parsing side: every stream of the source in a row, as
// DecompressFileStream reads them.
class Parser {
public:
    Parser(std::FILE* source, ItemQueue& queue, const FileProgress* progress)
        : source_(source), queue_(queue), progress_(progress), buffer_(kFileBufferSize) {}

    void Run() {
        for (int streamNumber = 1;; ++streamNumber) {
            const int code = ParseOneStream();
            if (code == CodecStreamEnd) {
                if (stream_.availIn == 0 && AtEndOfFile(source_)) break;
                continue;
            }
            // Bytes after a complete stream that do not begin another one
            // end the file as if it ended there.
            if (code == CodecMagicError && streamNumber > 1) break;
            Send(Failure(code));
            return;
        }
        ParsedItem done;
        done.kind = ParsedItem::Finished;
        Send(done);
    }

private:
    static ParsedItem Failure(int code) {
        ParsedItem item;
        item.kind = ParsedItem::Failed;
        item.code = code;
        return item;
    }

    bool Send(ParsedItem item) {
        item.startedDry = startedDry_;
        item.waited = waited_;
        startedDry_ = false;
        waited_ = false;
        itemStart_ = true;
        return queue_.Push(item);
    }

    // Tops up the input window; false at the end of the source.
    bool Refill(int* code) {
        if (std::ferror(source_) != 0) {
            *code = CodecIoError;
            return false;
        }
        if (AtEndOfFile(source_)) {
            *code = CodecUnexpectedEof;
            return false;
        }
        const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), source_);
        if (std::ferror(source_) != 0) {
            *code = CodecIoError;
            return false;
        }
        ReportSourcePosition(progress_, source_);
        stream_.nextIn = buffer_.data();
        stream_.availIn = static_cast<std::uint32_t>(got);
        return true;
    }

    // CodecStreamEnd, or the code that stopped the stream. Each parsed block
    // goes to the queue with its position array; the parser gets a new one.
    int ParseOneStream() {
        const unsigned char* nextIn = stream_.nextIn;
        const std::uint32_t availIn = stream_.availIn;
        stream_ = CodecStream{};
        stream_.nextIn = nextIn;
        stream_.availIn = availIn;
        const int init = DecoderInit(&stream_);
        if (init != CodecOk) return init;
        auto* state = static_cast<DecoderState*>(stream_.state);
        int code = CodecOk;
        for (;;) {
            if (queue_.Stopped()) break;
            const bool fromTheStart = itemStart_ && stream_.availIn == 0;
            itemStart_ = false;
            const ParseOutcome outcome = ParseStream(*state, stream_);
            if (outcome == ParseOutcome::NeedInput) {
                const bool refilled = stream_.availIn != 0 || Refill(&code);
                if (fromTheStart && refilled) {
                    startedDry_ = true;
                } else {
                    waited_ = true;
                }
                if (!refilled) break;
                continue;
            }
            if (outcome == ParseOutcome::Failed) {
                code = state->failure;
                break;
            }
            if (outcome == ParseOutcome::StreamEnd) {
                ParsedItem end;
                end.kind = ParsedItem::StreamEnd;
                end.storedCrc = state->storedCombinedCrc;
                code = Send(end) ? CodecStreamEnd : CodecOk;
                break;
            }
            // A block is ready: it leaves with its positions.
            ParsedItem block;
            block.kind = ParsedItem::Block;
            block.positions = state->positions;
            block.length = state->symbols.length;
            block.randomised = state->randomised;
            block.storedCrc = state->storedBlockCrc;
            block.output = state->output;
            state->positions = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * BlockWorkspaceWords(state->blockCapacity)));
            if (state->positions == nullptr) {
                std::free(block.positions);
                code = CodecMemError;
                break;
            }
            if (!Send(block)) {
                std::free(block.positions);
                break;
            }
            state->fieldIndex = 0;
            state->phase = DecoderPhase::BlockSignature;
        }
        // The window outlives the stream: the next one starts where it ended.
        const unsigned char* restIn = stream_.nextIn;
        const std::uint32_t restAvail = stream_.availIn;
        DecoderEnd(&stream_);
        stream_.nextIn = restIn;
        stream_.availIn = restAvail;
        return code;
    }

    std::FILE* source_;
    ItemQueue& queue_;
    const FileProgress* progress_;
    std::vector<unsigned char> buffer_;
    CodecStream stream_;
    bool itemStart_ = true;  // no ParseStream call since the last item
    bool startedDry_ = false;
    bool waited_ = false;
};

// The emitting side: blocks into 5000-byte pieces, pieces onto the file.
class Emitter {
public:
    explicit Emitter(std::FILE* destination) : destination_(destination) {
        init_ = DecoderInit(&stream_);
    }
    ~Emitter() {
        if (init_ != CodecOk) return;
        State().positions = nullptr;  // owned by the items
        DecoderEnd(&stream_);
    }

    int InitResult() const { return init_; }

    // Every item first: the one-thread loop hands back a full piece when the
    // decoder stops for input.
    bool Arrived(const ParsedItem& item) {
        const bool stopped = item.waited || (item.startedDry && !lastBlockReturned_);
        lastBlockReturned_ = false;
        return !(stopped && filled_ == kFileBufferSize) || WritePiece();
    }

    // CodecOk, CodecDataError or CodecIoError.
    int EmitBlock(const ParsedItem& item) {
        DecoderState& state = State();
        state.positions = item.positions;
        state.symbols.length = item.length;
        state.randomised = item.randomised;
        state.output = item.output;
        state.failure = CodecOk;
        for (;;) {
            if (filled_ == kFileBufferSize) {
                // The one-thread loop's call ends here, for more space.
                lastBlockReturned_ = true;
                if (!WritePiece()) return CodecIoError;
            }
            stream_.nextOut = piece_ + filled_;
            stream_.availOut = static_cast<std::uint32_t>(kFileBufferSize - filled_);
            const EmitOutcome outcome = norix::codec::EmitBlock(state, stream_);
            filled_ = kFileBufferSize - static_cast<int>(stream_.availOut);
            if (outcome == EmitOutcome::Failed) return state.failure;
            if (outcome == EmitOutcome::BlockDone) break;
        }
        const std::uint32_t blockCrc = ~state.output.blockCrc;
        if (blockCrc != item.storedCrc) return CodecDataError;
        combinedCrc_ = CombineCrc(combinedCrc_, blockCrc);
        return CodecOk;
    }

    // The stream's end: its last piece goes out, the next stream starts afresh.
    int EndStream(std::uint32_t storedCombinedCrc) {
        if (storedCombinedCrc != combinedCrc_) return CodecDataError;
        combinedCrc_ = 0;
        return WritePiece() ? CodecOk : CodecIoError;
    }

private:
    DecoderState& State() { return *static_cast<DecoderState*>(stream_.state); }

    bool WritePiece() {
        if (filled_ > 0) std::fwrite(piece_, 1, static_cast<std::size_t>(filled_), destination_);
        filled_ = 0;
        return std::ferror(destination_) == 0;
    }

    std::FILE* destination_;
    CodecStream stream_;
    int init_ = CodecMemError;
    unsigned char piece_[kFileBufferSize];
    int filled_ = 0;
    std::uint32_t combinedCrc_ = 0;
    bool lastBlockReturned_ = false;  // the last block's output filled a piece before its end
};

}  // namespace

bool DecompressFileStreamParallel(std::FILE*& source, std::FILE*& destination, int threads, int* error,
                                  const FileProgress* progress) {
    if (threads <= 1) return DecompressFileStream(source, destination, error, progress);
    if (std::ferror(destination) != 0 || std::ferror(source) != 0) return detail::DecompressionFailed(error, CodecIoError);

    auto emitter = std::make_unique<Emitter>(destination);
    if (emitter->InitResult() != CodecOk) return detail::DecompressionFailed(error, emitter->InitResult());
    ItemQueue queue;
    Parser parser(source, queue, progress);
    std::thread parsing([&] { parser.Run(); });

    int code = CodecOk;
    bool finished = false;
    while (code == CodecOk && !finished) {
        ParsedItem item = queue.Pop();
        if (!emitter->Arrived(item)) {
            std::free(item.positions);
            code = CodecIoError;
            break;
        }
        switch (item.kind) {
            case ParsedItem::Block:
                code = emitter->EmitBlock(item);
                std::free(item.positions);
                break;
            case ParsedItem::StreamEnd:
                code = emitter->EndStream(item.storedCrc);
                break;
            case ParsedItem::Finished:
                finished = true;
                break;
            case ParsedItem::Failed:
                code = item.code;
                break;
        }
    }
    queue.Stop();
    parsing.join();
    emitter.reset();
    if (!finished) return detail::DecompressionFailed(error, code);

    return detail::FinishDecompression(source, destination, error);
}

}  // namespace norix::codec
