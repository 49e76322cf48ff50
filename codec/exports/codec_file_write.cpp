#include <cstddef>

#include "codec/exports/codec_file.h"
#include "codec/exports/codec_file_internal.h"

namespace norix::codec {

using detail::Report;

namespace {

// Writes the bytes the encoder put into the handle's buffer; false on a short
// write or an error on the file.
bool WriteProduced(CodecFile* handle) {
    const std::size_t produced = kFileBufferSize - handle->stream.availOut;
    if (produced == 0) return true;
    const std::size_t written = std::fwrite(handle->buffer, 1, produced, handle->file);
    return written == produced && std::ferror(handle->file) == 0;
}

// What both writer calls check first: a handle opened for reading is used
// out of sequence (CodecSequenceError), a file that has failed a write
// cannot take more (CodecIoError); else CodecOk.
int WriterReady(CodecFile* handle) {
    if (!handle->writing) return CodecSequenceError;
    if (std::ferror(handle->file) != 0) return CodecIoError;
    return CodecOk;
}

// One encoder step into the handle's buffer, and the writing of what it
// produced. Returns the step's result, unwritten when it is not one of the
// action's normal results, or CodecIoError when the write failed.
int EncodeIntoFile(CodecFile* handle, int action) {
    handle->stream.nextOut = handle->buffer;
    handle->stream.availOut = kFileBufferSize;
    const int step = EncoderStep(&handle->stream, action);
    const bool normal = action == CodecRun ? step == CodecRunOk : (step == CodecFinishOk || step == CodecStreamEnd);
    if (!normal) return step;
    if (!WriteProduced(handle)) return CodecIoError;
    return step;
}

}  // namespace

CodecFile* CodecFileWriteOpen(int* error, std::FILE* file, int blockSize, int workFactor) {
    Report(error, nullptr, CodecOk);
    if (file == nullptr || blockSize < 1 || blockSize > 9 || workFactor < 0 || workFactor > 250) {
        Report(error, nullptr, CodecParamError);
        return nullptr;
    }
    CodecFile* handle = detail::NewCodecFileFor(error, file);
    if (handle == nullptr) return nullptr;
    const int init = EncoderInit(&handle->stream, blockSize, workFactor);
    if (init != CodecOk) {
        Report(error, nullptr, init);
        detail::DeleteCodecFile(handle);
        return nullptr;
    }
    handle->stream.availIn = 0;
    handle->writing = true;
    handle->initialised = true;
    Report(error, handle, CodecOk);
    return handle;
}

void CodecFileWrite(int* error, CodecFile* handle, const void* bytes, int length) {
    Report(error, handle, CodecOk);
    if (handle == nullptr || bytes == nullptr || length < 0) {
        Report(error, handle, CodecParamError);
        return;
    }
    const int ready = WriterReady(handle);
    if (ready != CodecOk) {
        Report(error, handle, ready);
        return;
    }
    if (length == 0) return;

    handle->stream.nextIn = static_cast<const unsigned char*>(bytes);
    handle->stream.availIn = static_cast<std::uint32_t>(length);
    for (;;) {
        const int step = EncodeIntoFile(handle, CodecRun);
        if (step != CodecRunOk) {
            Report(error, handle, step);
            return;
        }
        if (handle->stream.availIn == 0) {
            Report(error, handle, CodecOk);
            return;
        }
    }
}

void CodecFileWriteClose(int* error, CodecFile* handle, bool abandon, std::uint32_t* totalIn,
                         std::uint32_t* totalOut) {
    if (handle == nullptr) {
        Report(error, nullptr, CodecOk);
        return;
    }
    const int ready = WriterReady(handle);
    if (ready == CodecSequenceError) {
        Report(error, handle, ready);
        return;
    }
    if (ready == CodecIoError) {
        Report(error, handle, ready);
        // An abandoning caller is on its way out after a failure and will not
        // come back for the handle: release the encoder here or it leaks.
        if (!abandon) return;
        EncoderEnd(&handle->stream);
        detail::DeleteCodecFile(handle);
        return;
    }
    if (totalIn != nullptr) *totalIn = 0;
    if (totalOut != nullptr) *totalOut = 0;

    if (!abandon && handle->lastError == CodecOk) {
        for (;;) {
            const int step = EncodeIntoFile(handle, CodecFinish);
            if (step != CodecFinishOk && step != CodecStreamEnd) {
                Report(error, handle, step);
                return;
            }
            if (step == CodecStreamEnd) break;
        }
    }
    if (!abandon && std::ferror(handle->file) == 0) {
        std::fflush(handle->file);
        if (std::ferror(handle->file) != 0) {
            Report(error, handle, CodecIoError);
            return;
        }
    }
    if (totalIn != nullptr) *totalIn = handle->stream.totalIn;
    if (totalOut != nullptr) *totalOut = handle->stream.totalOut;
    Report(error, nullptr, CodecOk);
    EncoderEnd(&handle->stream);
    detail::DeleteCodecFile(handle);
}

}  // namespace norix::codec
