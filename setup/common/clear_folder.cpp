#include "setup/common/clear_folder.h"

#include <windows.h>

#include <vector>

#include "setup/framework/folder_security.h"
#include "setup/framework/handles.h"

namespace norix::setup {

void ClearFolder(const std::wstring& folder, const std::wstring& kept) {
    {
        // Held while it is emptied, so that it cannot be swapped for a link
        // meanwhile; a link or junction in its place is never entered, since
        // the files behind it are not the setup's.
        framework::FolderEntry held(folder);
        if (!held.IsPlainFolder()) return;

        WIN32_FIND_DATAW entry;
        framework::FindHandle find(::FindFirstFileW((folder + L"*").c_str(), &entry));
        if (!find) return;
        // The whole listing first: deleting while enumerating could disturb it.
        std::vector<std::wstring> paths;
        do {
            if (kept.empty() || ::CompareStringOrdinal(entry.cFileName, -1, kept.c_str(), -1, TRUE) != CSTR_EQUAL) {
                paths.push_back(folder + entry.cFileName);
            }
        } while (::FindNextFileW(find.Get(), &entry));
        find.Reset();
        // "." and ".." and sub-folders are no files: their deletion fails and
        // they stay. A link among the files goes itself, never what it points at.
        for (const std::wstring& path : paths) ::DeleteFileW(path.c_str());
    }
    ::RemoveDirectoryW(folder.c_str());
}

}  // namespace norix::setup
