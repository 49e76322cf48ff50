#include "tools/norixpack/host/output_file.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "tools/norixpack/cli_error.h"
#include "tools/norixpack/host/host_files.h"

namespace norixpack {

namespace {

const char kPartialSuffix[] = ".norixpack-partial";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Gives a file just opened the large buffer; without one (no memory) it
// keeps the small default one, which works too.
void UseLargeBuffer(std::FILE* file, std::unique_ptr<char[]>& buffer) {
    buffer.reset(new (std::nothrow) char[kOutputBufferSize]);
    if (buffer != nullptr && std::setvbuf(file, buffer.get(), _IOFBF, kOutputBufferSize) != 0) buffer.reset();
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path), temporaryPath_(path + kPartialSuffix) {
    if (IsHostFolder(path)) throw CliError("cannot write '" + path + "': it is a folder");
    file_ = std::fopen(temporaryPath_.c_str(), "wb");
    if (file_ == nullptr) throw CliError("cannot write '" + path + "': " + std::strerror(errno));
    UseLargeBuffer(file_, buffer_);
}

OutputFile::~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!committed_) RemoveHostFile(temporaryPath_);
}

void OutputFile::Write(const unsigned char* data, std::size_t size) {
    if (size > 0 && std::fwrite(data, 1, size, file_) != size)
        throw CliError("cannot write '" + path_ + "': " + std::strerror(errno));
}

void OutputFile::Commit() {
    if (file_ != nullptr) {
        const int closed = std::fclose(file_);
        file_ = nullptr;
        if (closed != 0) throw CliError("cannot write '" + path_ + "': " + std::strerror(errno));
    }
    RenameHostFile(temporaryPath_, path_);
    committed_ = true;
}

void WriteOutputFile(const std::string& path, const std::vector<unsigned char>& data) {
    OutputFile file(path);
    file.Write(data.data(), data.size());
    file.Commit();
}

void WriteOutputFolderAtomically(const std::string& path,
                                 const std::function<void(const std::string& temporaryFolder)>& fill) {
    std::string target = path;
    // "out/" must not put the temporary folder inside "out".
    while (target.size() > 1 && (target.back() == '/' || target.back() == '\\')) target.pop_back();
    const bool targetExists = IsHostFolder(target);
    if (!targetExists && IsHostFile(target)) throw CliError("'" + path + "' is a file, not a folder");
    // Merging into a folder that holds files would leave a mix behind on a failure.
    if (targetExists && !IsEmptyHostFolder(target))
        throw CliError("'" + path + "' is not empty; give a new or empty folder");
    const std::string temporaryFolder = target + kPartialSuffix;
    RemoveHostTree(temporaryFolder);  // left by a run that was killed
    const auto discard = [&] {
        RemoveHostTree(temporaryFolder);
        if (targetExists && !IsHostFolder(target)) MakeHostFolder(target);
    };
    try {
        MakeHostFolder(temporaryFolder);
        fill(temporaryFolder);
        // A folder does not replace another one everywhere; the empty target goes first.
        if (targetExists) RemoveHostTree(target);
        RenameHostFile(temporaryFolder, target);
    } catch (const CliError& error) {
        discard();
        // The user knows the files by the names they were to have.
        std::vector<std::string> lines;
        for (const std::string& line : error.Lines()) lines.push_back(ReplaceAll(line, temporaryFolder, target));
        throw CliError(lines);
    } catch (...) {
        discard();
        throw;
    }
}

}  // namespace norixpack
