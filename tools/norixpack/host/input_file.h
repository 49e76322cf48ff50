// The input of the compress and decompress commands: a file that must exist,
// read by the codec's whole-file loops.
#pragma once

#include <cstdio>
#include <string>

namespace norixpack {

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

// CliError when `output` names the input file, which writing it would destroy.
void RefuseOutputThatIsTheInput(const std::string& output, const InputFile& input);

}  // namespace norixpack
