#include "setup/ui/folder_chain.h"

#include "setup/framework/file_utils.h"
#include "setup/framework/text_utils.h"

namespace norix::setup {

std::string NormaliseInstallPath(const std::string& typed) {
    std::string path = framework::Trim(typed);
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path;
}

bool CreateFolderChain(const std::string& path) {
    std::string prefix;
    for (char c : path) {
        if (c == '\\' && prefix.find('\\') != std::string::npos) {
            if (prefix.back() == '\\') continue;
            if (!framework::DirectoryExists(prefix) && !framework::CreateDir(prefix)) return false;
        }
        prefix += c;
    }
    // A relative name has no level that the walk creates; it must not pass
    // for a folder that is there.
    return framework::DirectoryExists(path);
}

}  // namespace norix::setup
