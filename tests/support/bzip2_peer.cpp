#include "tests/support/bzip2_peer.h"

#include "tests/support/temp_folder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace norix::testing {
namespace {

constexpr std::uint64_t kOurBlockSignature = 0x4E5851445655ull;    // "NXQDVU"
constexpr std::uint64_t kTheirBlockSignature = 0x314159265359ull;  // digits of pi
constexpr std::uint64_t kMask48 = (1ull << 48) - 1;

int GetBit(const Bytes& data, std::size_t bit) { return (data[bit / 8] >> (7 - bit % 8)) & 1; }

void SetBit(Bytes& data, std::size_t bit, int value) {
    const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (bit % 8));
    if (value) data[bit / 8] |= mask; else data[bit / 8] &= static_cast<std::uint8_t>(~mask);
}

Bytes Swap(const Bytes& in, const char* fromHeader, const char* toHeader,
           std::uint64_t fromBlock, std::uint64_t toBlock) {
    Bytes out = in;
    if (out.size() >= 3 && std::equal(fromHeader, fromHeader + 3, out.begin()))
        std::copy(toHeader, toHeader + 3, out.begin());
    const std::size_t bits = out.size() * 8;
    std::uint64_t window = 0;
    for (std::size_t bit = 0; bit < bits; ++bit) {
        window = ((window << 1) | static_cast<std::uint64_t>(GetBit(out, bit))) & kMask48;
        if (bit + 1 >= 48 && window == fromBlock) {
            const std::size_t first = bit + 1 - 48;
            for (int k = 0; k < 48; ++k)
                SetBit(out, first + k, static_cast<int>((toBlock >> (47 - k)) & 1));
            window = toBlock;
        }
    }
    return out;
}

}  // namespace

Bytes OursToBzip2(const Bytes& ours) {
    return Swap(ours, "NXQ", "BZh", kOurBlockSignature, kTheirBlockSignature);
}

Bytes Bzip2ToOurs(const Bytes& theirs) {
    return Swap(theirs, "BZh", "NXQ", kTheirBlockSignature, kOurBlockSignature);
}

Bytes RunBzip2(const std::string& flags, const Bytes& input, int* exitCode) {
    char inPath[] = "/tmp/norix-bzip2-in-XXXXXX";
    char outPath[] = "/tmp/norix-bzip2-out-XXXXXX";
    const int inFd = mkstemp(inPath);
    const int outFd = mkstemp(outPath);
    if (inFd < 0 || outFd < 0) throw std::runtime_error("cannot create temporary files");
    close(outFd);
    if (!input.empty() && write(inFd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        throw std::runtime_error("cannot write temporary file");
    close(inFd);
    const std::string command =
        "bzip2 " + flags + " -c < " + inPath + " > " + outPath + " 2>/dev/null";
    const int status = std::system(command.c_str());
    if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    Bytes out = ReadFileBytes(outPath);
    unlink(inPath);
    unlink(outPath);
    return out;
}

bool Bzip2Available() { return std::system("bzip2 --help >/dev/null 2>&1") == 0; }

}  // namespace norix::testing
