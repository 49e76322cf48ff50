/*
 * Runs the shell's modal folder browser for SelectDirectory. The starting folder reaches the
 * PreselectFolder callback as a pointer in the browse data, and DisableWindow collects the
 * thread's windows beforehand, so that they can be enabled again once the browser has closed.
 */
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
    const auto* folder = reinterpret_cast<const std::wstring*>(data);
    if (message == BFFM_INITIALIZED && !folder->empty()) {
        ::SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder->c_str()));
    }
    return 0;
}

// Records just the windows it disables itself, so that one already disabled before the call stays
// disabled when SelectDirectory goes through the list.
BOOL CALLBACK DisableWindow(HWND window, LPARAM context) {
    auto* disabled = reinterpret_cast<std::vector<HWND>*>(context);
    if (::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
        ::EnableWindow(window, FALSE);
        disabled->push_back(window);
    }
    return TRUE;
}

ItemIdList ParseFolder(const std::wstring& path) {
    ItemIdList result;
    std::wstring writable = path;  // the shell's interface takes a non-const text
    ComPtr<IShellFolder> desktop;
    if (FAILED(::SHGetDesktopFolder(desktop.Put()))) return result;
    desktop->ParseDisplayName(nullptr, nullptr, &writable[0], nullptr, result.Put(), nullptr);
    return result;
}

}  // namespace

bool SelectDirectory(const std::wstring& title, const std::wstring& root, std::wstring& folder) {
    if (!DirectoryExists(folder)) folder.clear();
    // Declared before the item lists: the shell calls below need COM, and the lists are destroyed
    // before the apartment, in reverse order of declaration.
    ComApartment apartment;
    ItemIdList rootItem;
    if (!root.empty()) rootItem = ParseFolder(root);

    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW browse{};
    browse.hwndOwner = App().OwnerWindow();
    browse.pidlRoot = rootItem.Get();
    browse.pszDisplayName = displayName;
    browse.lpszTitle = title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    browse.lpfn = &PreselectFolder;
    browse.lParam = reinterpret_cast<LPARAM>(&folder);

    // Filled before the browser exists, so the enumeration cannot disable the browser itself.
    std::vector<HWND> disabled;
    ::EnumThreadWindows(::GetCurrentThreadId(), &DisableWindow, reinterpret_cast<LPARAM>(&disabled));
    UINT oldErrorMode = ::SetErrorMode(SEM_FAILCRITICALERRORS);
    ItemIdList chosen(::SHBrowseForFolderW(&browse));
    ::SetErrorMode(oldErrorMode);
    for (HWND window : disabled) ::EnableWindow(window, TRUE);

    if (!chosen) return false;
    wchar_t path[MAX_PATH] = {};
    // Fails for an item without a file-system path; `folder` is then left as it is on cancel.
    if (!::SHGetPathFromIDListW(chosen.Get(), path)) return false;
    folder = path;
    return true;
}

}  // namespace norix::setup::framework
