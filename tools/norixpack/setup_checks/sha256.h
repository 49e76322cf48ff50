// SHA-256 (FIPS 180-4) of a setup file, as package managers name the
// installer they download (winget's InstallerSha256).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace norixpack {

class Sha256 {
public:
    Sha256();
    void Add(const unsigned char* data, std::size_t size);
    // The digest of everything added; the object is spent afterwards.
    std::array<unsigned char, 32> Finish();

private:
    void Compress(const unsigned char* block);

    std::uint32_t state_[8];
    unsigned char block_[64];
    std::size_t blockSize_ = 0;
    std::uint64_t totalBytes_ = 0;
};

// The digest in 64 upper-case hex digits.
std::string Sha256Hex(const unsigned char* data, std::size_t size);

}  // namespace norixpack
