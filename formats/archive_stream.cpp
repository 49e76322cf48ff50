#include "formats/archive_stream.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "codec/parallel/parallel_adapters.h"
#include "codec/stream/codec_stream.h"

namespace norix::formats {
namespace {

using namespace norix::codec;

constexpr std::size_t kOutputChunk = 1 << 16;

[[noreturn]] void Fail(const char* what, int result) {
    throw std::runtime_error(std::string(what) + " (codec result " + std::to_string(result) + ")");
}

void CheckFitsStream(std::size_t size) {
    if (size > std::numeric_limits<std::uint32_t>::max()) throw std::runtime_error("archive larger than 4 GiB");
}

// Ends the stream on every way out, so its state is freed even when a step fails.
template <int (*End)(CodecStream*)>
struct StreamGuard {
    CodecStream* stream;
    ~StreamGuard() { End(stream); }
};

// The one-thread encoder's stream, its blocks coded on `threads` threads.
std::vector<unsigned char> CompressOnThreads(const std::vector<unsigned char>& records, const CompressProgress& progress,
                                             int threads) {
    std::vector<unsigned char> compressed;
    const int result = EncodeBufferParallel(records.data(), records.size(), threads, kExportBlockSize,
                                            kExportWorkFactor, &compressed, progress);
    if (result != CodecOk) Fail("compression failed", result);
    return compressed;
}

}  // namespace

std::vector<unsigned char> CompressArchive(const std::vector<unsigned char>& records, const CompressProgress& progress,
                                           int threads) {
    if (threads > 1) return CompressOnThreads(records, progress, threads);
    CheckFitsStream(records.size());
    CodecStream stream;
    int result = EncoderInit(&stream, kExportBlockSize, kExportWorkFactor);
    if (result != CodecOk) Fail("cannot start the encoder", result);
    StreamGuard<EncoderEnd> guard{&stream};
    stream.nextIn = records.data();
    stream.availIn = static_cast<std::uint32_t>(records.size());
    std::vector<unsigned char> out;
    do {
        const std::size_t before = out.size();
        out.resize(before + kOutputChunk);
        stream.nextOut = out.data() + before;
        stream.availOut = static_cast<std::uint32_t>(kOutputChunk);
        result = EncoderStep(&stream, CodecFinish);
        out.resize(before + (kOutputChunk - stream.availOut));
        if (result != CodecFinishOk && result != CodecStreamEnd) Fail("compression failed", result);
        if (progress) progress(records.size() - stream.availIn);
    } while (result != CodecStreamEnd);
    return out;
}

namespace {

// Decodes the stream at the start of `in` onto the end of `out`; the bytes
// of `in` it took. False, with `out` as it was, when `in` does not start
// with a stream's signature and `mayBeOther` (what follows a whole stream).
bool DecompressOneStream(const unsigned char* in, std::uint32_t size, bool mayBeOther,
                         std::vector<unsigned char>& out, std::uint32_t& taken) {
    CodecStream stream;
    int result = DecoderInit(&stream);
    if (result != CodecOk) Fail("cannot start the decoder", result);
    StreamGuard<DecoderEnd> guard{&stream};
    stream.nextIn = in;
    stream.availIn = size;
    const std::size_t start = out.size();
    for (;;) {
        const std::size_t before = out.size();
        out.resize(before + kOutputChunk);
        stream.nextOut = out.data() + before;
        stream.availOut = static_cast<std::uint32_t>(kOutputChunk);
        const std::uint32_t inBefore = stream.availIn;
        result = DecoderStep(&stream);
        const std::size_t produced = kOutputChunk - stream.availOut;
        out.resize(before + produced);
        if (result == CodecStreamEnd) {
            taken = size - stream.availIn;
            return true;
        }
        if (result == CodecMagicError && mayBeOther && out.size() == start) return false;
        if (result != CodecOk) Fail("the archive is damaged", result);
        // With no input left and no output made, the stream can never end.
        if (produced == 0 && stream.availIn == 0 && inBefore == 0)
            throw std::runtime_error("the archive is truncated");
    }
}

}  // namespace

// As the library reads a file: streams back to back are one archive, and
// bytes after a whole stream that do not start another one end it.
std::vector<unsigned char> DecompressArchive(const std::vector<unsigned char>& compressed) {
    CheckFitsStream(compressed.size());
    const auto size = static_cast<std::uint32_t>(compressed.size());
    std::vector<unsigned char> out;
    std::uint32_t offset = 0;
    do {
        std::uint32_t taken = 0;
        if (!DecompressOneStream(compressed.data() + offset, size - offset, offset > 0, out, taken)) break;
        offset += taken;
    } while (offset < size);
    return out;
}

}  // namespace norix::formats
