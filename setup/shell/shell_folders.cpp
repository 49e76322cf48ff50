#include "setup/shell/shell_folders.h"

#include <windows.h>
#include <shlobj.h>

#include "setup/framework/application.h"
#include "setup/framework/handles.h"

namespace norix::setup {

std::wstring SpecialFolderPath(int csidl) {
    framework::ItemIdList folder;
    const HRESULT found =
        ::SHGetSpecialFolderLocation(framework::App().OwnerWindow(), csidl, folder.Put());
    if (FAILED(found) || !folder) return {};
    wchar_t path[MAX_PATH] = {};
    if (!::SHGetPathFromIDListW(folder.Get(), path)) return {};
    return path;
}

ShellFolders ResolveShellFolders() {
    ShellFolders folders;
    folders.userStartup = SpecialFolderPath(CSIDL_STARTUP);
    folders.commonStartup = SpecialFolderPath(CSIDL_COMMON_STARTUP);
    folders.userDesktop = SpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
    folders.commonDesktop = SpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY);
    folders.userPrograms = SpecialFolderPath(CSIDL_PROGRAMS);
    return folders;
}

}  // namespace norix::setup
