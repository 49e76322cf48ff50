/*
 * Compresses a whole open file into one stream by passing it piece by piece to a file writer, then
 * finishes both files. Errors after the opening checks must release the writer, which is done by
 * closing it in abandon mode.
 */
#include "codec/exports/codec_file.h"
#include "codec/exports/codec_file_internal.h"

namespace norix::codec {

namespace {

// Releases the writer without an end-of-stream marker and maps its error onto
// the few codes the caller distinguishes.
int CompressFailure(CodecFile* writer, int error) {
    // The writer is null when opening it failed, and the close accepts that.
    CodecFileWriteClose(nullptr, writer, true, nullptr, nullptr);
    if (error == CodecIoError) return CodecIoError;
    if (error == CodecMemError) return CodecMemError;
    return CodecFailure;
}

}  // namespace

int CompressFileStream(std::FILE*& source, std::FILE*& destination, const FileProgress* progress) {
    if (std::ferror(source) != 0 || std::ferror(destination) != 0) return CodecIoError;

    int error = CodecOk;
    CodecFile* writer = CodecFileWriteOpen(&error, destination, kExportBlockSize, kExportWorkFactor);
    if (error != CodecOk) return CompressFailure(writer, error);

    unsigned char piece[kFileBufferSize];
    while (!AtEndOfFile(source)) {
        const std::size_t got = std::fread(piece, 1, sizeof piece, source);
        if (std::ferror(source) != 0) {
            CodecFileWriteClose(nullptr, writer, true, nullptr, nullptr);
            return CodecIoError;
        }
        ReportSourcePosition(progress, source);
        if (got > 0) {
            CodecFileWrite(&error, writer, piece, static_cast<int>(got));
            if (error != CodecOk) return CompressFailure(writer, error);
        }
    }
    CodecFileWriteClose(&error, writer, false, nullptr, nullptr);
    // A normal close that fails returns before freeing the writer, so the abandoning close in
    // CompressFailure still has a live handle to release.
    if (error != CodecOk) return CompressFailure(writer, error);

    return detail::FinishCompression(source, destination);
}

}  // namespace norix::codec
