// Writes the seed corpora of the stream fuzz targets, so that each starts from
// inputs that reach deep into the code it is for:
//   decoder/           the window byte, then a stream
//   parallel_decoder/  the thread-count byte, then one stream or several in a row
//   roundtrip/         work factor, repeat and output-space bytes, then data
// The streams come from the hand-built stream builder (several blocks, every
// block size digit, randomised blocks), from our encoder and, where it is
// installed, from bzip2 with our signatures.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "codec/stream/format_constants.h"
#include "tests/support/bzip2_peer.h"
#include "tests/support/codec_roundtrip.h"
#include "tests/support/sample_data.h"
#include "tests/support/stream_builder.h"

namespace {

using namespace norix::testing;
namespace fmt = norix::codec::format;

// The block and stream signatures stand inside the data of a block, as they do
// where an archive holds a directory archive.
Bytes DataWithSignatures() {
    Bytes data = TextLike(700, 9);
    const Bytes inner = BuildStream({BlockOf(Repeat("NXQDVU", 90))});
    data.insert(data.begin() + 300, inner.begin(), inner.end());
    data.insert(data.end(), std::begin(fmt::kBlockSignature), std::end(fmt::kBlockSignature));
    return data;
}

// Valid streams of several blocks each, and the block size digits 1 to 9.
std::vector<Bytes> Streams() {
    std::vector<Bytes> streams;
    for (int digit = 1; digit <= 9; ++digit) {
        const Bytes text = TextLike(400 + 150 * digit, digit);
        streams.push_back(BuildStream({BlockOf(text), BlockOf(Runs(600), digit % 2 == 0), BlockOf(EveryByteValue(500))},
                                      digit));
    }
    streams.push_back(BuildStream({BlockOf(Incompressible(900), true), BlockOf(RandomBytes(800, 3, 3), true),
                                   BlockOf(Repeat("norix ", 1200), true)}));
    streams.push_back(BuildStream({BlockOf(DataWithSignatures()), BlockOf(DataWithSignatures(), true)}));
    // Real code tables: our encoder on several blocks of size 1.
    streams.push_back(Compress(Concat({TextLike(110000, 4), BinaryLike(100000, 5)}), 1));
    streams.push_back(Compress(Runs(30000), 9, 1));
    if (Bzip2Available()) {
        int exitCode = -1;
        const Bytes theirs = RunBzip2("-1", BinaryLike(20000, 6), &exitCode);
        if (exitCode == 0) streams.push_back(Bzip2ToOurs(theirs));
    }
    return streams;
}

// The target's leading control bytes, then the body.
bool Write(const std::string& path, const Bytes& lead, const Bytes& body) {
    const Bytes seed = Concat({lead, body});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stream_fuzz_seeds <directory>\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string mkdir = "mkdir -p '" + dir + "/decoder' '" + dir + "/parallel_decoder' '" + dir + "/roundtrip'";
    if (std::system(mkdir.c_str()) != 0) return 1;

    const std::vector<Bytes> streams = Streams();
    bool ok = true;
    int index = 0;
    for (const Bytes& stream : streams) {
        const std::string name = "/seed" + std::to_string(index++);
        // Windows of 16 input bytes and 32 KB of output, and of 6 and 8 bytes.
        ok = ok && Write(dir + "/decoder" + name + "a", {0xFF}, stream) && Write(dir + "/decoder" + name + "b", {0x35}, stream);
        // A thread count of its own for each seed.
        ok = ok && Write(dir + "/parallel_decoder" + name, {static_cast<unsigned char>(index)}, stream);
    }
    // Streams in a row; in the second run the middle one's combined CRC is damaged.
    Bytes damaged = streams[9];
    damaged[damaged.size() - 3] ^= 0x01;
    ok = ok && Write(dir + "/parallel_decoder/in-a-row", {3}, Concat({streams[0], streams[9], streams[2]}));
    ok = ok && Write(dir + "/parallel_decoder/in-a-row-damaged", {4}, Concat({streams[0], damaged, streams[2]}));

    const struct {
        unsigned char workFactor, repeats, outputSpace;
        Bytes data;
    } plain[] = {
        {0, 0x00, 0xFF, TextLike(3000, 7)},
        {1, 0x03, 0x05, Repeat("abcabd", 200)},  // a small work factor: randomised blocks
        {30, 0x80 | 40, 0xFF, BinaryLike(3000, 8)},  // repeated past two blocks
        {0, 0x01, 0x00, Runs(4000)},
        {0, 0x00, 0xFF, DataWithSignatures()},
        {0, 0x00, 0xFF, streams[9]},
    };
    index = 0;
    for (const auto& p : plain)
        ok = ok && Write(dir + "/roundtrip/seed" + std::to_string(index++), {p.workFactor, p.repeats, p.outputSpace}, p.data);
    return ok ? 0 : 1;
}
