// What bounds the inverse transform's walk, for scripts/bench. The walk
// follows one link per position through an array of a block's positions
// (400 KB at block size 1), each load waiting for the one before in its
// chain. The probe measures, on this machine:
//  - the latency limit: a pointer chase over a random single cycle through
//    an array of the same size, one chain, and the throughput with several
//    independent chains in flight at once (the decoder walks 8);
//  - the block decoder's own stages over every block of a compressed file:
//    symbols and linking, the walk, and the output stage with its CRC.
// Usage: walk_latency_probe <compressed file>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "codec/stream/bit_reader.h"
#include "codec/stream/block_decoder.h"
#include "codec/stream/crc.h"
#include "codec/stream/stream_framing.h"

namespace {

using Clock = std::chrono::steady_clock;
using norix::codec::BlockDecoder;

// Where the chases leave their positions, so that they are not optimised away.
volatile std::uint32_t chaseSink = 0;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Nanoseconds per load of `chains` chases run together through one random
// cycle of `count` entries, each starting a fraction of the cycle apart.
template <int kChains>
double ChaseNanoseconds(const std::vector<std::uint32_t>& next, std::uint64_t steps) {
    std::uint32_t at[kChains];
    std::uint32_t start = 0;
    for (int chain = 0; chain < kChains; ++chain) {
        at[chain] = start;
        for (std::size_t k = 0; k < next.size() / kChains; ++k) start = next[start];
    }
    const Clock::time_point begin = Clock::now();
    for (std::uint64_t step = 0; step < steps; ++step)
        for (int chain = 0; chain < kChains; ++chain) at[chain] = next[at[chain]];
    const double seconds = Seconds(begin);
    for (int chain = 0; chain < kChains; ++chain) chaseSink = chaseSink ^ at[chain];
    return seconds * 1e9 / static_cast<double>(steps * kChains);
}

void ProbeLatency(std::uint32_t count) {
    // Sattolo's shuffle: one cycle through every entry.
    std::vector<std::uint32_t> next(count);
    for (std::uint32_t i = 0; i < count; ++i) next[i] = i;
    std::mt19937 random(12345);
    for (std::uint32_t i = count - 1; i > 0; --i) {
        const std::uint32_t j = std::uniform_int_distribution<std::uint32_t>(0, i - 1)(random);
        std::swap(next[i], next[j]);
    }
    const std::uint64_t steps = 4 * std::uint64_t{count};
    ChaseNanoseconds<1>(next, count);  // warms the caches
    std::printf("latency limit: random chase over %u entries (%u KB): 1 chain %.2f ns/load, 2 chains %.2f, "
                "4 chains %.2f, 8 chains %.2f, 16 chains %.2f ns/load\n",
                count, count * 4 / 1024, ChaseNanoseconds<1>(next, steps), ChaseNanoseconds<2>(next, steps / 2),
                ChaseNanoseconds<4>(next, steps / 4), ChaseNanoseconds<8>(next, steps / 8),
                ChaseNanoseconds<16>(next, steps / 16));
}

struct StageTimes {
    double symbols = 0, walk = 0, output = 0;
    std::uint64_t positions = 0;
    int blocks = 0;
};

// Decodes every block of the first stream of `bytes` with one block decoder,
// timing its stages. False when the bytes are no stream it can decode.
bool ProbeWalk(const std::vector<unsigned char>& bytes, StageTimes& times) {
    using namespace norix::codec;
    const int blockSize = bytes.size() >= kStreamHeaderBytes ? ReadStreamHeader(bytes.data()) : 0;
    if (blockSize == 0) return false;
    BlockDecoder decoder;
    if (decoder.Allocate(CodecAllocator{}, BlockMemoryPlan{blockSize}) != CodecOk) return false;
    const unsigned char* next = bytes.data() + kStreamHeaderBytes;
    std::uint32_t avail = static_cast<std::uint32_t>(bytes.size() - kStreamHeaderBytes);
    std::uint32_t total = 0;
    BitBuffer buffer;
    std::vector<unsigned char> out(256 * std::size_t{MaxBlockLength(blockSize)} + 256);
    bool ok = true;
    for (;;) {
        BitReader reader(buffer, InputWindow{next, avail, total});
        std::uint32_t high = 0, low = 0;
        MarkKind kind = MarkKind::StreamEnd;
        if (!reader.Read(kMarkBits - 32, &high) || !reader.Read(32, &low) ||
            !MarkOfBits(std::uint64_t{high} << 32 | low, &kind) || kind != MarkKind::Block)
            break;
        decoder.Start();
        Clock::time_point at = Clock::now();
        if (decoder.Parse(buffer, InputWindow{next, avail, total}) != BlockParse::Ready) {
            ok = false;
            break;
        }
        times.symbols += Seconds(at);
        // The first output call walks the block, then expands it; the
        // expansion and CRC timed again on their own are taken off.
        at = Clock::now();
        unsigned char* end = out.data();
        decoder.Emit(end, out.data() + out.size());
        const double emit = Seconds(at);
        at = Clock::now();
        OutputProgress progress;
        progress.mask.Reset();
        unsigned char* again = out.data();
        ExpandWalkedBytes(decoder.WalkedBytes(), decoder.Length(), decoder.Randomised(), progress, again,
                          out.data() + out.size());
        CrcUpdateBytes(kCrcStart, out.data(), static_cast<std::uint32_t>(again - out.data()));
        const double output = Seconds(at);
        times.output += output;
        times.walk += emit - output;
        times.positions += decoder.Length();
        ++times.blocks;
    }
    decoder.Release(CodecAllocator{});
    return ok && times.blocks > 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: walk_latency_probe <compressed file>\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ProbeLatency(norix::codec::MaxBlockLength(1));
    StageTimes times;
    if (!ProbeWalk(bytes, times)) {
        std::fprintf(stderr, "walk_latency_probe: %s holds no stream this probe decodes\n", argv[1]);
        return 1;
    }
    const auto perPosition = [&](double seconds) { return seconds * 1e9 / static_cast<double>(times.positions); };
    std::printf("block decoder over %d blocks, %llu positions: symbols and links %.2f ns/position, walk %.2f, "
                "output and CRC %.2f\n",
                times.blocks, static_cast<unsigned long long>(times.positions), perPosition(times.symbols),
                perPosition(times.walk), perPosition(times.output));
    return 0;
}
