// The stream record and the resumable encoder and decoder of the NORIX
// compressed stream format. Portable C++; no operating-system calls.
#pragma once

#include <cstdint>

namespace norix::codec {

// Result codes shared by the stream, the file layer and the library exports.
enum CodecResult : int {
    CodecOk = 0,
    CodecRunOk = 1,
    CodecFinishOk = 3,
    CodecStreamEnd = 4,
    CodecSequenceError = -1,
    CodecParamError = -2,
    CodecMemError = -3,
    CodecDataError = -4,
    CodecMagicError = -5,
    CodecIoError = -6,
    CodecUnexpectedEof = -7,
    CodecOutputFull = -8,
    CodecFailure = -9,
    // BuffDecompressToBuff's answer to any failure but a source cut short or a
    // full destination (corrupt data, a bad signature, no memory): the value
    // of CodecSequenceError under a name of its own.
    CodecDecompressFailure = -1,
};

// EncoderStep actions.
enum CodecAction : int {
    CodecRun = 0,
    CodecFinish = 2,
};

using CodecAllocHook = void* (*)(void* opaque, int count, int size);
using CodecFreeHook = void (*)(void* opaque, void* pointer);

// Caller-owned record through which both directions work. The codec advances
// the input and output windows and keeps its state behind `state`.
struct CodecStream {
    const unsigned char* nextIn = nullptr;
    std::uint32_t availIn = 0;
    std::uint32_t totalIn = 0;

    unsigned char* nextOut = nullptr;
    std::uint32_t availOut = 0;
    std::uint32_t totalOut = 0;

    void* state = nullptr;

    CodecAllocHook allocHook = nullptr;  // null at init: the process heap
    CodecFreeHook freeHook = nullptr;    // null at init: the process heap
    void* opaque = nullptr;
};

int DecoderInit(CodecStream* stream);
int DecoderStep(CodecStream* stream);
int DecoderEnd(CodecStream* stream);

// workFactor 0 is the block sort's default work budget.
int EncoderInit(CodecStream* stream, int blockSize, int workFactor);
constexpr int kDefaultWorkFactor = 30;

// What every stream the system writes is compressed with, the library's
// exports, its whole-file loops and norixpack's archives alike: block size 1
// and the default work budget.
constexpr int kExportBlockSize = 1;
constexpr int kExportWorkFactor = kDefaultWorkFactor;
int EncoderStep(CodecStream* stream, int action);
int EncoderEnd(CodecStream* stream);

}  // namespace norix::codec
