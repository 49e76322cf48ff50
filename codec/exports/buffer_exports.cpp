/*
 * Compresses or decompresses one whole buffer into another in a single codec step, on a stream
 * that lives only for the call. `*capacity` is the destination's room on entry and becomes the
 * bytes written only when the result is CodecOk.
 */
#include "codec/exports/norixcpr_api.h"
#include "codec/stream/codec_stream.h"

using namespace norix::codec;

extern "C" int NORIXCPR_CALL BuffCompressToBuff(const unsigned char* source, unsigned int length,
                                                unsigned char* destination, unsigned int* capacity) {
    if (destination == nullptr || capacity == nullptr || source == nullptr) return CodecParamError;
    // Passing this does not mean the result fits: 3 bytes with a capacity of 3 pass, yet the
    // stream header alone takes 4.
    if (*capacity < length) return CodecParamError;

    CodecStream stream;
    const int init = EncoderInit(&stream, kExportBlockSize, kExportWorkFactor);
    if (init != CodecOk) return init;
    stream.nextIn = source;
    stream.availIn = length;
    stream.nextOut = destination;
    stream.availOut = *capacity;

    const int step = EncoderStep(&stream, CodecFinish);
    int result = step;
    // The finish still has output to deliver, and no second step follows to take it.
    if (step == CodecFinishOk) {
        result = CodecOutputFull;
    } else if (step == CodecStreamEnd) {
        *capacity = stream.totalOut;
        result = CodecOk;
    }
    EncoderEnd(&stream);
    return result;
}

extern "C" int NORIXCPR_CALL BuffDecompressToBuff(const unsigned char* source, unsigned int length,
                                                  unsigned char* destination, unsigned int* capacity) {
    if (destination == nullptr || capacity == nullptr || source == nullptr) return CodecParamError;
    if (*capacity < length) return CodecParamError;

    CodecStream stream;
    const int init = DecoderInit(&stream);
    if (init != CodecOk) return init;
    stream.nextIn = source;
    stream.availIn = length;
    stream.nextOut = destination;
    stream.availOut = *capacity;

    const int step = DecoderStep(&stream);
    // Stands for every step code not handled below; only DecoderInit's code is returned unchanged.
    int result = CodecDecompressFailure;
    if (step == CodecOk) {
        // The decoder waits for more: either the source ran out inside the
        // stream or the destination is full.
        result = stream.availOut > 0 ? CodecUnexpectedEof : CodecOutputFull;
    } else if (step == CodecStreamEnd) {
        *capacity = stream.totalOut;
        // Source bytes left after the stream's end are ignored, since availIn is not checked.
        result = CodecOk;
    }
    DecoderEnd(&stream);
    return result;
}
