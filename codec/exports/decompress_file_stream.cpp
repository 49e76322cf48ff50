#include <cstring>

#include "codec/exports/codec_file.h"
#include "codec/exports/codec_file_internal.h"

namespace norix::codec {

namespace {

bool Fail(int* error, int code) {
    if (error != nullptr) *error = code;
    return false;
}

bool CloseAndForget(std::FILE*& file) {
    const int closed = std::fclose(file);
    file = nullptr;
    return closed == 0;
}

// The normal end: everything read, the output flushed and both files closed.
bool Finish(std::FILE*& source, std::FILE*& destination, int* error) {
    if (std::ferror(source) != 0) return Fail(error, CodecIoError);
    if (!CloseAndForget(source)) return Fail(error, CodecIoError);
    if (std::ferror(destination) != 0) return Fail(error, CodecIoError);
    if (std::fflush(destination) != 0) return Fail(error, CodecIoError);
    if (!CloseAndForget(destination)) return Fail(error, CodecIoError);
    if (error != nullptr) *error = CodecOk;
    return true;
}

}  // namespace

bool DecompressFileStream(std::FILE*& source, std::FILE*& destination, int* error,
                          const FileProgress* progress) {
    if (std::ferror(destination) != 0 || std::ferror(source) != 0) return Fail(error, CodecIoError);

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
                return Fail(error, CodecIoError);
            }
            ReportSourcePosition(progress, source);
        }
        if (readError != CodecStreamEnd) break;

        const void* leftover = nullptr;
        int leftoverError = CodecOk;
        CodecFileReadGetLeftover(&leftoverError, reader, &leftover, &carriedCount);
        if (leftoverError != CodecOk) {
            CodecFileReadClose(nullptr, reader);
            return Fail(error, leftoverError);
        }
        if (carriedCount > 0) std::memcpy(carried, leftover, static_cast<std::size_t>(carriedCount));
        int closeError = CodecOk;
        CodecFileReadClose(&closeError, reader);
        reader = nullptr;
        if (closeError != CodecOk) return Fail(error, closeError);

        if (carriedCount == 0 && AtEndOfFile(source)) return Finish(source, destination, error);
    }

    CodecFileReadClose(nullptr, reader);
    // Bytes after a complete stream that do not start another one are not
    // ours to judge: the data before them is whole, so finish normally (and
    // flush and close, or the tail of the output would be lost).
    if (readError == CodecMagicError && streamNumber > 1) return Finish(source, destination, error);
    return Fail(error, readError);
}

}  // namespace norix::codec
