// Files for the file-layer tests, in a fresh temporary folder per test.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace norix::testing {

using Bytes = std::vector<unsigned char>;

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

void WriteFileBytes(const std::string& path, const Bytes& bytes);
Bytes ReadFileBytes(const std::string& path);

// A FILE whose error indicator is set: reading from a stream opened for writing only.
std::FILE* OpenWithErrorIndicator(const std::string& path);

Bytes TextLike(std::size_t size);

// The stream the encoder writes for `data` at block size 1, work factor 30.
Bytes Compressed(const Bytes& data);

}  // namespace norix::testing
