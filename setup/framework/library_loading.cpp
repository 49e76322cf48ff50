#include "setup/framework/library_loading.h"

namespace norix::setup::framework {
namespace {

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);

// Present from Windows 8, and on Vista and 7 with update KB2533623; the
// LOAD_LIBRARY_SEARCH_* flags are understood exactly where it is.
SetDefaultDllDirectoriesFunction FindSetDefaultDllDirectories() {
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return nullptr;
    return reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")));
}

bool IsFullPath(const std::wstring& path) {
    const bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\' &&
                       ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
    const bool network = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
    return drive || network;
}

}  // namespace

void RestrictLibrarySearch() {
    if (SetDefaultDllDirectoriesFunction setDefault = FindSetDefaultDllDirectories()) {
        if (setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    }
    ::SetDllDirectoryW(L"");
}

HMODULE LoadLibraryByFullPath(const std::wstring& fullPath) {
    if (!IsFullPath(fullPath)) return nullptr;
    // Without the search flags, the library's own folder is searched for its
    // imports instead of the program's folder.
    const DWORD flags = FindSetDefaultDllDirectories() ? LOAD_LIBRARY_SEARCH_SYSTEM32 : LOAD_WITH_ALTERED_SEARCH_PATH;
    return ::LoadLibraryExW(fullPath.c_str(), nullptr, flags);
}

}  // namespace norix::setup::framework
