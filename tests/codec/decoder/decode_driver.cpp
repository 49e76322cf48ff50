#include "tests/codec/decoder/decode_driver.h"

#include <algorithm>

#include "codec/stream/codec_stream.h"

namespace norix::testing {

using namespace norix::codec;

DecodeRun Decode(const Bytes& input, std::size_t inChunk, std::size_t outChunk) {
    DecodeRun run;
    CodecStream stream;
    run.result = DecoderInit(&stream);
    if (run.result != CodecOk) return run;
    Bytes window(outChunk);
    // Each input window is a copy of its own, so that a read past its end
    // meets no input bytes (and the sanitizers report it).
    Bytes inputWindow;
    std::size_t windowStart = 0;
    std::size_t windowSize = 0;
    for (;;) {
        // A new input window opens only when the last one has been used up.
        if (stream.availIn == 0 && windowStart + windowSize < input.size()) {
            windowStart += windowSize;
            windowSize = std::min(inChunk, input.size() - windowStart);
            inputWindow.assign(input.begin() + windowStart, input.begin() + windowStart + windowSize);
            stream.nextIn = inputWindow.data();
            stream.availIn = static_cast<std::uint32_t>(windowSize);
        }
        const std::uint32_t inBefore = stream.totalIn;
        stream.nextOut = window.data();
        stream.availOut = static_cast<std::uint32_t>(window.size());
        run.result = DecoderStep(&stream);
        const std::size_t produced = window.size() - stream.availOut;
        run.output.insert(run.output.end(), window.begin(), window.begin() + produced);
        if (run.result != CodecOk) break;
        const bool inputLeft = stream.availIn != 0 || windowStart + windowSize < input.size();
        if (produced == 0 && stream.totalIn == inBefore && !inputLeft) break;
    }
    run.totalIn = stream.totalIn;
    run.availIn = stream.availIn;
    run.totalOut = stream.totalOut;
    DecoderEnd(&stream);
    return run;
}

}  // namespace norix::testing
