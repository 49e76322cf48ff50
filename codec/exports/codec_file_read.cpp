/*
 * Decodes one compressed stream from an open C file through a heap-allocated handle whose buffer
 * feeds the decoder. Opening seeds that buffer with bytes carried over from an earlier stream, and
 * reading refills it from the file once the decoder has used it up. The handle remembers its last
 * result, so the unused input must be fetched right after the stream end and before closing.
 */
#include <cstring>

#include "codec/exports/codec_file.h"
#include "codec/exports/codec_file_internal.h"

namespace norix::codec {

using detail::Report;

bool AtEndOfFile(std::FILE* file) {
    const int c = std::fgetc(file);
    // The end-of-file flag is set only once a read has run past the end, so a byte is read and
    // pushed back. EOF can also mean a read error; ferror tells them apart.
    if (c == EOF) return true;
    std::ungetc(c, file);
    return false;
}

CodecFile* CodecFileReadOpen(int* error, std::FILE* file, const void* leftover, int leftoverCount) {
    Report(error, nullptr, CodecOk);
    if (file == nullptr || (leftover == nullptr && leftoverCount != 0) || leftoverCount < 0 ||
        leftoverCount > kFileBufferSize) {
        Report(error, nullptr, CodecParamError);
        return nullptr;
    }
    CodecFile* handle = detail::NewCodecFileFor(error, file);
    if (handle == nullptr) return nullptr;
    if (leftoverCount > 0) std::memcpy(handle->buffer, leftover, static_cast<std::size_t>(leftoverCount));
    handle->bufferedCount = leftoverCount;
    const int init = DecoderInit(&handle->stream);
    if (init != CodecOk) {
        Report(error, nullptr, init);
        detail::DeleteCodecFile(handle);
        return nullptr;
    }
    handle->stream.nextIn = handle->buffer;
    // With a count of zero the first CodecFileRead fetches from the file; otherwise the carried
    // bytes are decoded first.
    handle->stream.availIn = static_cast<std::uint32_t>(leftoverCount);
    handle->writing = false;
    handle->initialised = true;
    Report(error, handle, CodecOk);
    return handle;
}

int CodecFileRead(int* error, CodecFile* handle, void* bytes, int length) {
    Report(error, handle, CodecOk);
    if (handle == nullptr || bytes == nullptr || length < 0) {
        Report(error, handle, CodecParamError);
        return 0;
    }
    if (handle->writing) {
        Report(error, handle, CodecSequenceError);
        return 0;
    }
    if (length == 0) return 0;

    CodecStream& stream = handle->stream;
    stream.nextOut = static_cast<unsigned char*>(bytes);
    stream.availOut = static_cast<std::uint32_t>(length);
    for (;;) {
        if (std::ferror(handle->file) != 0) {
            Report(error, handle, CodecIoError);
            return 0;
        }
        if (stream.availIn == 0 && !AtEndOfFile(handle->file)) {
            const std::size_t got = std::fread(handle->buffer, 1, kFileBufferSize, handle->file);
            if (std::ferror(handle->file) != 0) {
                Report(error, handle, CodecIoError);
                return 0;
            }
            handle->bufferedCount = static_cast<std::int32_t>(got);
            stream.nextIn = handle->buffer;
            stream.availIn = static_cast<std::uint32_t>(got);
        }
        const int step = DecoderStep(&stream);
        if (step != CodecOk && step != CodecStreamEnd) {
            Report(error, handle, step);
            return 0;
        }
        // The decoder still has output room but no input is left, so the stream was cut short.
        if (step == CodecOk && stream.availIn == 0 && stream.availOut > 0 && AtEndOfFile(handle->file)) {
            Report(error, handle, CodecUnexpectedEof);
            return 0;
        }
        // Tested before the full-output case, so a stream that ends just as the room runs out
        // still reports its end. With length 5000 and 1200 left in availOut, the result is 3800.
        if (step == CodecStreamEnd) {
            Report(error, handle, CodecStreamEnd);
            return length - static_cast<int>(stream.availOut);
        }
        if (stream.availOut == 0) {
            Report(error, handle, CodecOk);
            return length;
        }
    }
}

void CodecFileReadGetLeftover(int* error, CodecFile* handle, const void** bytes, int* count) {
    if (handle == nullptr) {
        Report(error, nullptr, CodecParamError);
        return;
    }
    // Success resets the last error to CodecOk, so a second call is out of sequence, as is one
    // after a further CodecFileRead. The pointer handed out leads into the handle's buffer and
    // dies with it.
    if (handle->lastError != CodecStreamEnd) {
        Report(error, handle, CodecSequenceError);
        return;
    }
    if (bytes == nullptr || count == nullptr) {
        Report(error, handle, CodecParamError);
        return;
    }
    Report(error, handle, CodecOk);
    *bytes = handle->stream.nextIn;
    *count = static_cast<int>(handle->stream.availIn);
}

void CodecFileReadClose(int* error, CodecFile* handle) {
    Report(error, handle, CodecOk);
    if (handle == nullptr) return;
    if (handle->writing) {
        Report(error, handle, CodecSequenceError);
        return;
    }
    if (handle->initialised) DecoderEnd(&handle->stream);
    detail::DeleteCodecFile(handle);
}

}  // namespace norix::codec
