#include "setup/framework/select_directory.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "setup/framework/application.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/handles.h"

namespace norix::setup::framework {
namespace {

int CALLBACK PreselectFolder(HWND browser, UINT message, LPARAM, LPARAM data) {
    const auto* folder = reinterpret_cast<const std::string*>(data);
    if (message == BFFM_INITIALIZED && !folder->empty()) {
        ::SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder->c_str()));
    }
    return 0;
}

BOOL CALLBACK DisableWindow(HWND window, LPARAM context) {
    auto* disabled = reinterpret_cast<std::vector<HWND>*>(context);
    if (::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
        ::EnableWindow(window, FALSE);
        disabled->push_back(window);
    }
    return TRUE;
}

ItemIdList ParseFolder(const std::string& path) {
    ItemIdList result;
    int length = ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    if (length <= 0) return result;
    std::vector<wchar_t> wide(static_cast<size_t>(length));
    ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
    ComPtr<IShellFolder> desktop;
    if (FAILED(::SHGetDesktopFolder(desktop.Put()))) return result;
    desktop->ParseDisplayName(nullptr, nullptr, wide.data(), nullptr, result.Put(), nullptr);
    return result;
}

}  // namespace

bool SelectDirectory(const std::string& title, const std::string& root, std::string& folder) {
    if (!DirectoryExists(folder)) folder.clear();
    ComApartment apartment;
    ItemIdList rootItem;
    if (!root.empty()) rootItem = ParseFolder(root);

    char displayName[MAX_PATH] = {};
    BROWSEINFOA browse{};
    browse.hwndOwner = App().OwnerWindow();
    browse.pidlRoot = rootItem.Get();
    browse.pszDisplayName = displayName;
    browse.lpszTitle = title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    browse.lpfn = &PreselectFolder;
    browse.lParam = reinterpret_cast<LPARAM>(&folder);

    std::vector<HWND> disabled;
    ::EnumThreadWindows(::GetCurrentThreadId(), &DisableWindow, reinterpret_cast<LPARAM>(&disabled));
    UINT oldErrorMode = ::SetErrorMode(SEM_FAILCRITICALERRORS);
    ItemIdList chosen(::SHBrowseForFolderA(&browse));
    ::SetErrorMode(oldErrorMode);
    for (HWND window : disabled) ::EnableWindow(window, TRUE);

    if (!chosen) return false;
    char path[MAX_PATH] = {};
    if (!::SHGetPathFromIDListA(chosen.Get(), path)) return false;
    folder = path;
    return true;
}

}  // namespace norix::setup::framework
