// The files of the compress and decompress commands: an input that must exist,
// and an output that appears under its name only when the command succeeds.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace norixpack {

// The output's C stream buffer: the decompressor writes 5000-byte pieces,
// which the system then sees as writes of this size, not of the default
// buffer's 4 KB. (Reads need none: the loops that read much read in large
// pieces, which bypass the buffer.)
constexpr std::size_t kOutputBufferSize = 128 * 1024;

// Opens `path` for binary reading; CliError when it is missing or unreadable.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The codec's whole-file loops close the file and null this pointer.
    std::FILE*& Stream() { return file_; }
    long long Size() const { return size_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    long long size_ = 0;
};

// Writes to a temporary file beside `path`; Commit renames it into place.
// Without a commit the temporary file is removed, so a failed run leaves no
// partial output behind.
class OutputFile {
public:
    OutputFile(const std::string& path, const InputFile& input);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE*& Stream() { return file_; }
    const std::string& Path() const { return path_; }
    // Closes the file if still open and moves it to its final name.
    void Commit();

private:
    std::string path_;
    std::string temporaryPath_;
    std::unique_ptr<char[]> buffer_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

}  // namespace norixpack
