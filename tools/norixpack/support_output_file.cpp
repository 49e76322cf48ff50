#include "support_output_file.h"

#include "cli.h"
#include "support_host_files.h"

namespace norixpack {

namespace {

const char kPartialSuffix[] = ".norixpack-partial";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

void WriteOutputAtomically(const std::string& path, const std::function<void(const std::string& temporaryPath)>& write) {
    const std::string temporaryPath = path + kPartialSuffix;
    try {
        write(temporaryPath);
        RenameHostFile(temporaryPath, path);
    } catch (...) {
        RemoveHostFile(temporaryPath);
        throw;
    }
}

void WriteOutputFile(const std::string& path, const std::vector<unsigned char>& data) {
    WriteOutputAtomically(path, [&data](const std::string& temporaryPath) { WriteHostFile(temporaryPath, data); });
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
        throw CliError(ReplaceAll(error.what(), temporaryFolder, target));
    } catch (...) {
        discard();
        throw;
    }
}

}  // namespace norixpack
