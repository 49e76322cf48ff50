#include "setup/common/clear_folder.h"

#include <windows.h>

#include <vector>

#include "setup/framework/handles.h"

void ClearFolder(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    framework::FindHandle find(::FindFirstFileA((folder + "*").c_str(), &entry));
    if (!find) return;
    // The whole listing first: deleting while enumerating could disturb it.
    std::vector<std::string> paths;
    do {
        paths.push_back(folder + entry.cFileName);
    } while (::FindNextFileA(find.Get(), &entry));
    find.Reset();
    // "." and ".." and sub-folders are no files: their deletion fails and they stay.
    for (const std::string& path : paths) ::DeleteFileA(path.c_str());
    ::RemoveDirectoryA(folder.c_str());
}
