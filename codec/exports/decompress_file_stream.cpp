/*
 * Decompresses a file holding one or more streams back to back, with a fresh reader for each
 * stream. A reader takes input in whole buffers and may hold the start of the next stream, so its
 * unused bytes are carried into the next reader. The loop can also resume after an earlier pass,
 * dropping output that pass has already written.
 */
#include <cstring>

#include "codec/exports/codec_file.h"
#include "codec/exports/codec_file_internal.h"

namespace norix::codec {

using detail::DecompressionFailed;
using detail::FinishDecompression;

namespace detail {

bool DecompressStreamsFrom(std::FILE*& source, std::FILE*& destination, int* error, const FileProgress* progress,
                           const ResumePoint& from) {
    if (std::ferror(destination) != 0 || std::ferror(source) != 0) return DecompressionFailed(error, CodecIoError);

    unsigned char carried[kFileBufferSize];
    int carriedCount = from.carriedCount;
    if (carriedCount > 0) std::memcpy(carried, from.carried, static_cast<std::size_t>(carriedCount));
    unsigned char piece[kFileBufferSize];
    // Raised again by each successful open, so the first stream opened here gets
    // from.streamNumber.
    int streamNumber = from.streamNumber - 1;
    // Output of the first stream that an earlier pass has written already.
    std::uint64_t skip = from.writtenOutput;
    int readError = CodecOk;
    CodecFile* reader = nullptr;

    for (;;) {
        reader = CodecFileReadOpen(&readError, source, carried, carriedCount);
        if (readError != CodecOk) break;
        ++streamNumber;

        while (readError == CodecOk) {
            const int count = CodecFileRead(&readError, reader, piece, kFileBufferSize);
            if (readError == CodecMagicError) break;
            if ((readError == CodecOk || readError == CodecStreamEnd) && count > 0) {
                // With skip at 7000 and pieces of 5000 bytes, the first piece is dropped whole,
                // leaving 2000; the second loses 2000 bytes and 3000 are written.
                const std::uint64_t skipped = skip < static_cast<std::uint64_t>(count) ? skip : count;
                skip -= skipped;
                std::fwrite(piece + skipped, 1, static_cast<std::size_t>(count - skipped), destination);
            }
            // The fwrite result is not looked at; a failed write shows here through the file's
            // error indicator.
            if (std::ferror(destination) != 0) {
                CodecFileReadClose(nullptr, reader);
                return DecompressionFailed(error, CodecIoError);
            }
            ReportSourcePosition(progress, source);
        }
        skip = 0;
        if (readError != CodecStreamEnd) break;

        const void* leftover = nullptr;
        int leftoverError = CodecOk;
        CodecFileReadGetLeftover(&leftoverError, reader, &leftover, &carriedCount);
        if (leftoverError != CodecOk) {
            CodecFileReadClose(nullptr, reader);
            return DecompressionFailed(error, leftoverError);
        }
        // The leftover points into the reader's own buffer, so it must be copied out before the
        // close frees it.
        if (carriedCount > 0) std::memcpy(carried, leftover, static_cast<std::size_t>(carriedCount));
        int closeError = CodecOk;
        CodecFileReadClose(&closeError, reader);
        reader = nullptr;
        if (closeError != CodecOk) return DecompressionFailed(error, closeError);

        // Carried bytes or more file data send the loop round to try another stream.
        if (carriedCount == 0 && AtEndOfFile(source)) return FinishDecompression(source, destination, error);
    }

    // Passing no error pointer keeps readError for the decision below. The reader is null here if
    // its open failed, which the close accepts.
    CodecFileReadClose(nullptr, reader);
    // Bytes after a complete stream that do not start another one are not
    // ours to judge: the data before them is whole, so finish normally (and
    // flush and close, or the tail of the output would be lost).
    if (readError == CodecMagicError && streamNumber > 1) return FinishDecompression(source, destination, error);
    return DecompressionFailed(error, readError);
}

}  // namespace detail

bool DecompressFileStream(std::FILE*& source, std::FILE*& destination, int* error,
                          const FileProgress* progress) {
    return detail::DecompressStreamsFrom(source, destination, error, progress, detail::ResumePoint{});
}

}  // namespace norix::codec
