// Writes the decoder fuzzer's seed corpus: bzip2 streams of small, varied
// inputs with our signatures, each behind the fuzzer's window-size byte.
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/bzip2_peer.h"

using norix::testing::Bytes;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: decoder_fuzz_seeds <directory>\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::string text;
    for (int i = 0; i < 300; ++i) text += "NORIX setup " + std::to_string(i * i) + "\n";
    Bytes runs;
    for (int i = 0; i < 40; ++i) runs.insert(runs.end(), static_cast<std::size_t>(i * 13 % 300 + 1), static_cast<std::uint8_t>(i % 4));
    Bytes values;
    for (int i = 0; i < 512; ++i) values.push_back(static_cast<std::uint8_t>(i * 97));
    const Bytes inputs[] = {Bytes(), Bytes(text.begin(), text.end()), runs, values};

    std::string mkdir = "mkdir -p '" + dir + "'";
    if (std::system(mkdir.c_str()) != 0) return 1;
    int index = 0;
    for (const Bytes& input : inputs) {
        int exitCode = -1;
        const Bytes stream = norix::testing::Bzip2ToOurs(norix::testing::RunBzip2("-1", input, &exitCode));
        if (exitCode != 0) return 1;
        for (std::uint8_t control : {0x00, 0x35}) {
            std::ofstream out(dir + "/seed" + std::to_string(index++), std::ios::binary);
            out.put(static_cast<char>(control));
            out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
            if (!out) return 1;
        }
    }
    return 0;
}
