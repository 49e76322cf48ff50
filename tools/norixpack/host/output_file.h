// Output files and folders appear whole or not at all: they are written under
// a temporary name beside the target and renamed into place at the end.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norixpack {

// The output's C stream buffer: the decompressor writes 5000-byte pieces,
// which the system then sees as writes of this size, not of the default
// buffer's 4 KB.
constexpr std::size_t kOutputBufferSize = 128 * 1024;

// A file written under a temporary name beside `path`; Commit renames it into
// place. Without a commit the temporary file is removed, so a failed run
// leaves no partial output behind. Failures are CliErrors naming `path`.
class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The codec's whole-file loops write through it, then close the file and null this pointer.
    std::FILE*& Stream() { return file_; }
    const std::string& Path() const { return path_; }
    void Write(const unsigned char* data, std::size_t size);
    // Closes the file if still open and moves it to its final name.
    void Commit();

private:
    std::string path_;
    std::string temporaryPath_;
    std::unique_ptr<char[]> buffer_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

void WriteOutputFile(const std::string& path, const std::vector<unsigned char>& data);

// Calls fill(temporaryFolder), a new empty folder, and renames it to path,
// which must not exist or be an empty folder (checked before fill runs); on
// any failure the temporary folder is removed with everything in it and the
// error passed on.
void WriteOutputFolderAtomically(const std::string& path,
                                 const std::function<void(const std::string& temporaryFolder)>& fill);

}  // namespace norixpack
