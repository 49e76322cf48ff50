#include <cstring>

#include "codec/exports/codec_file.h"
#include "codec/exports/codec_file_internal.h"

namespace norix::codec {

using detail::DecompressionFailed;
using detail::FinishDecompression;

bool DecompressFileStream(std::FILE*& source, std::FILE*& destination, int* error,
                          const FileProgress* progress) {
    if (std::ferror(destination) != 0 || std::ferror(source) != 0) return DecompressionFailed(error, CodecIoError);

    unsigned char carried[kFileBufferSize];
    int carriedCount = 0;
    unsigned char piece[kFileBufferSize];
    int streamNumber = 0;
    int readError = CodecOk;
    CodecFile* reader = nullptr;

    for (;;) {
        reader = CodecFileReadOpen(&readError, source, carried, carriedCount);
        if (readError != CodecOk) break;
        ++streamNumber;

        while (readError == CodecOk) {
            const int count = CodecFileRead(&readError, reader, piece, kFileBufferSize);
            if (readError == CodecMagicError) break;
            if ((readError == CodecOk || readError == CodecStreamEnd) && count > 0)
                std::fwrite(piece, 1, static_cast<std::size_t>(count), destination);
            if (std::ferror(destination) != 0) {
                CodecFileReadClose(nullptr, reader);
                return DecompressionFailed(error, CodecIoError);
            }
            ReportSourcePosition(progress, source);
        }
        if (readError != CodecStreamEnd) break;

        const void* leftover = nullptr;
        int leftoverError = CodecOk;
        CodecFileReadGetLeftover(&leftoverError, reader, &leftover, &carriedCount);
        if (leftoverError != CodecOk) {
            CodecFileReadClose(nullptr, reader);
            return DecompressionFailed(error, leftoverError);
        }
        if (carriedCount > 0) std::memcpy(carried, leftover, static_cast<std::size_t>(carriedCount));
        int closeError = CodecOk;
        CodecFileReadClose(&closeError, reader);
        reader = nullptr;
        if (closeError != CodecOk) return DecompressionFailed(error, closeError);

        if (carriedCount == 0 && AtEndOfFile(source)) return FinishDecompression(source, destination, error);
    }

    CodecFileReadClose(nullptr, reader);
    // Bytes after a complete stream that do not start another one are not
    // ours to judge: the data before them is whole, so finish normally (and
    // flush and close, or the tail of the output would be lost).
    if (readError == CodecMagicError && streamNumber > 1) return FinishDecompression(source, destination, error);
    return DecompressionFailed(error, readError);
}

}  // namespace norix::codec
