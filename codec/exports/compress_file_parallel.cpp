// The whole-file compressor on several threads: the parallel encoder over the
// files, which writes the stream the one-thread loop writes.
#include "codec/exports/codec_file.h"
#include "codec/exports/codec_file_internal.h"
#include "codec/parallel/parallel_adapters.h"

namespace norix::codec {

int CompressFileStreamParallel(std::FILE*& source, std::FILE*& destination, int threads,
                               const FileProgress* progress) {
    if (threads <= 1) return CompressFileStream(source, destination, progress);
    if (std::ferror(source) != 0 || std::ferror(destination) != 0) return CodecIoError;
    const int code = EncodeFileParallel(source, destination, threads, kExportBlockSize, kExportWorkFactor,
                                        [&] { ReportSourcePosition(progress, source); });
    if (code != CodecOk) return code;
    return detail::FinishCompression(source, destination);
}

}  // namespace norix::codec
