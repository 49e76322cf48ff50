/*
 * Keeps the output's final name untouched until a rename at the very end. The input is opened
 * first, because the output's constructor compares its path with the input's. The command then
 * works through both Stream() pointers and calls Commit(); an output destroyed without it deletes
 * its temporary file.
 */
#include "support_codec_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "cli.h"

#if defined(_WIN32)
#include <process.h>
#define NORIXPACK_GETPID _getpid
#else
#include <unistd.h>
#define NORIXPACK_GETPID getpid
#endif

namespace fs = std::filesystem;

namespace norixpack {

namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Gives a file just opened the large buffer; without one (no memory) it
// keeps the small default one, which works too.
void UseLargeBuffer(std::FILE* file, std::unique_ptr<char[]>& buffer) {
    buffer.reset(new (std::nothrow) char[kOutputBufferSize]);
    // setvbuf must come before any other use of the stream, and the buffer must live until fclose.
    if (buffer != nullptr && std::setvbuf(file, buffer.get(), _IOFBF, kOutputBufferSize) != 0) buffer.reset();
}

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) throw CliError("cannot read " + Quoted(path) + ": no such file");
    if (fs::is_directory(status)) throw CliError("cannot read " + Quoted(path) + ": it is a folder");
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr)
        throw CliError("cannot read " + Quoted(path) + ": " + std::strerror(errno));
    const auto size = fs::file_size(path, ec);
    // A size that cannot be read becomes 0 and is no error, so 0 does not prove an empty input.
    size_ = ec ? 0 : static_cast<long long>(size);
}

InputFile::~InputFile() {
    if (file_ != nullptr) std::fclose(file_);
}

OutputFile::OutputFile(const std::string& path, const InputFile& input) : path_(path) {
    std::error_code ec;
    // Compares the files themselves, not their spelling, so a link to the input is caught too.
    if (fs::exists(path, ec) && fs::equivalent(path, input.Path(), ec))
        throw CliError("the output " + Quoted(path) + " is the input; choose another name");
    if (fs::is_directory(path, ec))
        throw CliError("cannot write " + Quoted(path) + ": it is a folder");
    // The process id keeps two runs with the same target apart.
    temporaryPath_ = path + ".norixpack-" + std::to_string(NORIXPACK_GETPID()) + ".tmp";
    file_ = std::fopen(temporaryPath_.c_str(), "wb");
    if (file_ == nullptr)
        throw CliError("cannot write " + Quoted(path) + ": " + std::strerror(errno));
    UseLargeBuffer(file_, buffer_);
}

OutputFile::~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!committed_) std::remove(temporaryPath_.c_str());
}

void OutputFile::Commit() {
    if (file_ != nullptr) {
        const int closed = std::fclose(file_);
        // Cleared before the throw, or the destructor would close the stream twice.
        file_ = nullptr;
        if (closed != 0) throw CliError("cannot write " + Quoted(path_) + ": " + std::strerror(errno));
    }
    std::error_code ec;
    fs::rename(temporaryPath_, path_, ec);
    if (ec) throw CliError("cannot write " + Quoted(path_) + ": " + ec.message());
    committed_ = true;
}

}  // namespace norixpack
