#include "setup/framework/folder_confinement.h"

#include <windows.h>

#include "setup/framework/file_utils.h"
#include "setup/framework/folder_security.h"
#include "setup/framework/text_utils.h"

namespace norix::setup::framework {

FolderConfinement::FolderConfinement(const std::wstring& root) : root_(NormalisedFullPath(root)) {
    if (!root_.empty() && root_.back() != L'\\') root_ += L'\\';
}

Confined FolderConfinement::Check(const std::wstring& path) const {
    const std::wstring full = NormalisedFullPath(path);
    std::size_t start = root_.size();
    if (root_.empty()) {
        start = PathRootLength(full);
        if (start == 0) return Confined::Outside;
    } else if (full.size() <= root_.size() || !StartsWithIgnoreCase(full, root_)) {
        return Confined::Outside;
    }
    // Every folder from the first below the root to the last component's
    // parent; a trailing backslash ends no folder of its own.
    for (std::size_t slash = full.find(L'\\', start); slash != std::wstring::npos && slash + 1 < full.size();
         slash = full.find(L'\\', slash + 1)) {
        const std::wstring folder = full.substr(0, slash);
        std::wstring key = UpperCase(folder);
        if (plainFolders_.count(key) != 0) continue;
        const DWORD attributes = ::GetFileAttributesW(ExtendedLengthPath(folder).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return Confined::Inside;
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && !IsAdministratorsVolumeMount(folder)) {
            return Confined::BehindLink;
        }
        plainFolders_.insert(std::move(key));
    }
    return Confined::Inside;
}

}  // namespace norix::setup::framework
