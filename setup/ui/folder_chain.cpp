#include "setup/ui/folder_chain.h"

#include <windows.h>

#include "setup/common/install_log.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/text_utils.h"
#include "setup/install/install_journal.h"

namespace norix::setup {

std::wstring NormaliseInstallPath(const std::wstring& typed) {
    std::wstring path = framework::Trim(typed);
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path;
}

bool CreateFolderChain(const std::wstring& path) {
    std::wstring prefix;
    for (wchar_t c : path) {
        if (c == L'\\' && prefix.find(L'\\') != std::wstring::npos) {
            if (prefix.back() == L'\\') continue;
            if (!framework::DirectoryExists(prefix) && !CreateFolderThroughJournal(prefix)) return false;
        }
        prefix += c;
    }
    // A relative name has no level that the walk creates; it must not pass
    // for a folder that is there.
    return framework::DirectoryExists(path);
}

}  // namespace norix::setup
