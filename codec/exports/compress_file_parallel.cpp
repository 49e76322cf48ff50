// The whole-file and in-memory compressors on several threads: the file
// layer's ends of the parallel encoder, which writes the stream the
// one-thread loop writes.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "codec/exports/codec_file.h"
#include "codec/exports/codec_file_internal.h"
#include "codec/parallel/parallel_encoder.h"

namespace norix::codec {
namespace {

int EncodeExportStream(const ReadInput& read, const ByteSink& write, int threads) {
    return EncodeStreamParallel(read, write, threads, kExportBlockSize, kExportWorkFactor);
}

}  // namespace

int CompressFileStreamParallel(std::FILE*& source, std::FILE*& destination, int threads,
                               const FileProgress* progress) {
    if (threads <= 1) return CompressFileStream(source, destination, progress);
    if (std::ferror(source) != 0 || std::ferror(destination) != 0) return CodecIoError;
    const ReadInput read = [&](unsigned char* buffer, std::size_t count, bool* failed) -> std::size_t {
        if (AtEndOfFile(source)) return 0;
        const std::size_t got = std::fread(buffer, 1, count, source);
        if (std::ferror(source) != 0) {
            *failed = true;
            return 0;
        }
        ReportSourcePosition(progress, source);
        return got;
    };
    const ByteSink write = [&](const unsigned char* bytes, std::size_t count) {
        return std::fwrite(bytes, 1, count, destination) == count;
    };
    const int code = EncodeExportStream(read, write, threads);
    if (code != CodecOk) return code;
    return detail::FinishCompression(source, destination);
}

int CompressBufferParallel(const unsigned char* data, std::size_t size, int threads,
                           std::vector<unsigned char>* compressed, const std::function<void(std::uint64_t)>& consumed) {
    compressed->clear();
    std::size_t taken = 0;
    const ReadInput read = [&](unsigned char* buffer, std::size_t count, bool*) {
        const std::size_t given = std::min(count, size - taken);
        if (given > 0) std::memcpy(buffer, data + taken, given);
        taken += given;
        if (consumed) consumed(taken);
        return given;
    };
    const ByteSink write = [&](const unsigned char* bytes, std::size_t count) {
        compressed->insert(compressed->end(), bytes, bytes + count);
        return true;
    };
    return EncodeExportStream(read, write, threads);
}

}  // namespace norix::codec
