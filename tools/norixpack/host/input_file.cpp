/*
 * Opens a command's input for binary reading, turns a missing path, a folder or a failed open into
 * a CliError naming the path, and refuses an output that would be the same file.
 */
#include "tools/norixpack/host/input_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/norixpack/cli_error.h"

namespace fs = std::filesystem;

namespace norixpack {

namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) throw CliError("cannot read " + Quoted(path) + ": no such file");
    // On POSIX systems fopen can open a folder for reading and only the reads fail, so folders are
    // refused first.
    if (fs::is_directory(status)) throw CliError("cannot read " + Quoted(path) + ": it is a folder");
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr)
        throw CliError("cannot read " + Quoted(path) + ": " + std::strerror(errno));
    const auto size = fs::file_size(path, ec);
    // A size the system cannot give becomes 0, so 0 does not prove the file empty.
    size_ = ec ? 0 : static_cast<long long>(size);
}

InputFile::~InputFile() {
    if (file_ != nullptr) std::fclose(file_);
}

void RefuseOutputThatIsTheInput(const std::string& output, const InputFile& input) {
    std::error_code ec;
    // Compares the files, not the spelling, so a link or another path to the input is caught too.
    if (fs::exists(output, ec) && fs::equivalent(output, input.Path(), ec))
        throw CliError("the output " + Quoted(output) + " is the input; choose another name");
}

}  // namespace norixpack
