#include "support_output_file.h"

#include "support_host_files.h"

namespace norixpack {

void WriteOutputAtomically(const std::string& path, const std::function<void(const std::string& temporaryPath)>& write) {
    const std::string temporaryPath = path + ".norixpack-partial";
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

}  // namespace norixpack
