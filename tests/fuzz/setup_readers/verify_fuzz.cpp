// Arbitrary bytes as a setup file through everything norixpack verify does:
// the program header, the signature, the trailer, the library's exports, the
// profile, the language archive and the product archive at any depth.
#include <cstdint>
#include <vector>

#include "tools/norixpack/setup_checks/setup_verification.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    norixpack::VerifySetup(std::vector<unsigned char>(data, data + size), nullptr);
    return 0;
}
