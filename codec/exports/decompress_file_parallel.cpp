// The whole-file decompressor on several threads: the parallel decoder over
// the files, and the hand-over to the one-thread loop where it stops.
#include "codec/exports/decompress_file_parallel.h"

#include "codec/exports/codec_file.h"
#include "codec/exports/codec_file_internal.h"
#include "codec/parallel/parallel_adapters.h"

namespace norix::codec {

bool detail::DecompressFileStreamTuned(std::FILE*& source, std::FILE*& destination, int threads, int* error,
                                       const FileProgress* progress, const ParallelTuning& tuning) {
    if (threads <= 1) return DecompressFileStream(source, destination, error, progress);
    if (std::ferror(destination) != 0 || std::ferror(source) != 0)
        return detail::DecompressionFailed(error, CodecIoError);
    // The one-thread loop reads its pieces from here on; taking over from
    // it needs the source to be positioned again.
    const long origin = std::ftell(source);
    if (origin < 0 || std::fseek(source, origin, SEEK_SET) != 0)
        return DecompressFileStream(source, destination, error, progress);

    HandOverPoint handOver;
    switch (DecodeFileParallel(source, destination, threads, kFileBufferSize, tuning,
                               [&] { ReportSourcePosition(progress, source); }, &handOver)) {
        case FileDecodeOutcome::OutOfMemory:
            return detail::DecompressionFailed(error, CodecMemError);
        case FileDecodeOutcome::WriteFailed:
            return detail::DecompressionFailed(error, CodecIoError);
        case FileDecodeOutcome::Finished:
            if (std::ferror(source) != 0) return detail::DecompressionFailed(error, CodecIoError);
            return detail::FinishDecompression(source, destination, error);
        case FileDecodeOutcome::HandOver:
            break;
    }

    // The one-thread loop reads the source in pieces from the origin on, and
    // a stream starting inside a piece finds the rest of it carried over.
    std::clearerr(source);
    const std::uint64_t at = handOver.sourceOffset;
    const std::uint64_t inPiece = at % kFileBufferSize;
    unsigned char piece[kFileBufferSize];
    if (std::fseek(source, origin + static_cast<long>(at - inPiece), SEEK_SET) != 0)
        return detail::DecompressionFailed(error, CodecIoError);
    detail::ResumePoint from;
    from.streamNumber = handOver.streamNumber;
    from.writtenOutput = handOver.writtenOutput;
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
    return detail::DecompressFileStreamTuned(source, destination, threads, error, progress, ParallelTuning{});
}

}  // namespace norix::codec
