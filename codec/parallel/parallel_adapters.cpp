/*
 * Wraps C files and memory buffers in read and write callbacks, runs the parallel stream drivers
 * over them and turns the result into a code. The callbacks capture locals by reference, so they
 * must not outlive the call that made them. Decoding turns exceptions into an outcome; the two
 * encoding calls pass on the driver's code unchanged.
 */
#include "codec/parallel/parallel_adapters.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

#include "codec/parallel/parallel_encoder.h"

namespace norix::codec {

int ProcessorCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when the count cannot be determined.
    return cores == 0 ? 1 : static_cast<int>(cores);
}

FileDecodeOutcome DecodeFileParallel(std::FILE* source, std::FILE* destination, int threads, std::size_t pieceSize,
                                     const ParallelTuning& tuning, const AfterRead& afterRead,
                                     HandOverPoint* handOver) {
    const ReadSource read = [&](unsigned char* buffer, std::size_t count) {
        const std::size_t got = std::fread(buffer, 1, count, source);
        // Called even after a read that got nothing, so afterRead must hold a callable.
        afterRead();
        return got;
    };
    const ByteSink write = [&](const unsigned char* bytes, std::size_t count) {
        std::fwrite(bytes, 1, count, destination);
        // The error flag is sticky: one failed write makes each later one report failure too,
        // until the flag is cleared.
        return std::ferror(destination) == 0;
    };
    // The library's callers get codes, never exceptions: no memory for the
    // window or the threads is no memory to decode.
    ParallelDecodeOutcome outcome;
    try {
        outcome = DecodeStreamsParallel(read, write, threads, pieceSize, tuning, handOver);
    } catch (const std::exception&) {
        // Pieces written before the exception stay in the destination.
        return FileDecodeOutcome::OutOfMemory;
    }
    switch (outcome) {
        case ParallelDecodeOutcome::HandOver:
            return FileDecodeOutcome::HandOver;
        case ParallelDecodeOutcome::WriteFailed:
            return FileDecodeOutcome::WriteFailed;
        case ParallelDecodeOutcome::Finished:
            break;
    }
    return FileDecodeOutcome::Finished;
}

int EncodeFileParallel(std::FILE* source, std::FILE* destination, int threads, int blockSize, int workFactor,
                       const AfterRead& afterRead) {
    const ReadInput read = [&](unsigned char* buffer, std::size_t count, bool* failed) -> std::size_t {
        const std::size_t got = std::fread(buffer, 1, count, source);
        if (std::ferror(source) != 0) {
            *failed = true;
            // Bytes that came in before the error are dropped with it.
            return 0;
        }
        if (got > 0) afterRead();
        return got;
    };
    const ByteSink write = [&](const unsigned char* bytes, std::size_t count) {
        return std::fwrite(bytes, 1, count, destination) == count;
    };
    return EncodeStreamParallel(read, write, threads, blockSize, workFactor);
}

int EncodeBufferParallel(const unsigned char* data, std::size_t size, int threads, int blockSize, int workFactor,
                         std::vector<unsigned char>* compressed, const std::function<void(std::uint64_t)>& consumed) {
    compressed->clear();
    std::size_t taken = 0;
    const ReadInput read = [&](unsigned char* buffer, std::size_t count, bool*) {
        // With size 10 and reads of 4, this gives 4, 4, 2 and then 0, which marks the end.
        const std::size_t given = std::min(count, size - taken);
        // An empty input may come with a null data pointer, which memcpy must not get even for
        // zero bytes.
        if (given > 0) std::memcpy(buffer, data + taken, given);
        taken += given;
        // A running total, not this read's share; a read at the end repeats it.
        if (consumed) consumed(taken);
        return given;
    };
    const ByteSink write = [&](const unsigned char* bytes, std::size_t count) {
        compressed->insert(compressed->end(), bytes, bytes + count);
        return true;
    };
    return EncodeStreamParallel(read, write, threads, blockSize, workFactor);
}

}  // namespace norix::codec
