// Arbitrary bytes as a compressed file, decompressed by the one-thread loop
// and by the block-parallel decompressor (every file on the parallel path,
// the source read in small pieces so that blocks span many reads): both must
// end alike, with the same output (also the part written before a failure).
//
// Input layout: byte 0 picks the parallel side's thread count (2 to 9), the
// rest is the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codec/exports/codec_file.h"
#include "codec/exports/decompress_file_parallel.h"

namespace {

using namespace norix::codec;

struct Outcome {
    bool ok;
    int code;
    std::vector<unsigned char> output;
};

std::string ScratchPath(const char* what) {
    return "/tmp/norix-parallel-fuzz-" + std::to_string(getpid()) + "-" + what;
}

Outcome Run(const std::string& input, int threads) {
    const std::string output = ScratchPath("out");
    std::FILE* source = std::fopen(input.c_str(), "rb");
    std::FILE* destination = std::fopen(output.c_str(), "wb");
    if (source == nullptr || destination == nullptr) std::abort();
    Outcome outcome{};
    const ParallelTuning everyFile{0, 61};
    outcome.ok = detail::DecompressFileStreamTuned(source, destination, threads, &outcome.code, nullptr, everyFile);
    if (source != nullptr) std::fclose(source);
    if (destination != nullptr) std::fclose(destination);
    std::FILE* back = std::fopen(output.c_str(), "rb");
    if (back == nullptr) std::abort();
    unsigned char piece[4096];
    std::size_t got;
    while ((got = std::fread(piece, 1, sizeof piece, back)) > 0) outcome.output.insert(outcome.output.end(), piece, piece + got);
    std::fclose(back);
    std::remove(output.c_str());
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int threads = 2 + data[0] % 8;
    ++data;
    --size;
    const std::string input = ScratchPath("in");
    std::FILE* file = std::fopen(input.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    const Outcome sequential = Run(input, 1);
    const Outcome parallel = Run(input, threads);
    std::remove(input.c_str());
    if (sequential.ok != parallel.ok || sequential.code != parallel.code) std::abort();
    if (sequential.output != parallel.output) std::abort();
    return 0;
}
