#include "setup/ui/folder_chain.h"

#include <windows.h>

#include "setup/common/install_log.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/text_utils.h"
#include "setup/install/install_session.h"

namespace norix::setup {

std::wstring NormaliseInstallPath(const std::wstring& typed) {
    std::wstring path = framework::Trim(typed);
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path;
}

bool CreateFolderChain(const std::wstring& path) {
    // The drive ("C:\") or the share ("\\server\share\") is there or not;
    // it is never created.
    const std::size_t root = framework::PathRootLength(path);
    if (root == 0) return false;  // a relative name has no level the walk creates
    for (std::size_t slash = path.find(L'\\', root); slash != std::wstring::npos;
         slash = path.find(L'\\', slash + 1)) {
        // A doubled separator creates no empty level.
        if (path[slash - 1] == L'\\') continue;
        const std::wstring level = path.substr(0, slash + 1);
        if (!framework::DirectoryExists(level) && !Session().journal.CreateFolder(level)) return false;
    }
    return framework::DirectoryExists(path);
}

}  // namespace norix::setup
