#include "setup/shell/brand_shortcuts.h"

#include <windows.h>

#include "setup/shell/shortcut.h"

namespace norix::setup {

namespace {

bool IsFile(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A folder the shell could not resolve holds no link: a path built on the
// empty string would point into the root of the current drive.
std::wstring BrandLinkIn(const std::wstring& folder, const std::wstring& brandName) {
    if (folder.empty()) return {};
    return folder + L"\\" + brandName + L".lnk";
}

bool BrandLinkExistsIn(const std::wstring& folder, const std::wstring& brandName) {
    const std::wstring link = BrandLinkIn(folder, brandName);
    return !link.empty() && IsFile(link);
}

// The program group folder, created (one level) when missing; empty when it
// can be neither found nor created.
std::wstring ProgramGroup(const std::wstring& programsFolder, const std::wstring& brandName) {
    if (programsFolder.empty()) return {};
    const std::wstring group = programsFolder + L"\\" + brandName;
    if (group.size() + 1 > MAX_PATH) return {};
    if (IsFolder(group)) return group;
    return ::CreateDirectoryW(group.c_str(), nullptr) ? group : std::wstring();
}

// Of a user and a common copy of the same link, the user copy is the one
// rewritten; returns the link to rewrite, or empty when there is none.
std::wstring ExistingBrandLink(const std::wstring& userFolder, const std::wstring& commonFolder,
                              const std::wstring& brandName) {
    if (BrandLinkExistsIn(userFolder, brandName)) return BrandLinkIn(userFolder, brandName);
    if (BrandLinkExistsIn(commonFolder, brandName)) return BrandLinkIn(commonFolder, brandName);
    return {};
}

}  // namespace

bool AnyShortcutExists(const std::wstring& brandName) {
    const ShellFolders folders = ResolveShellFolders();
    return BrandLinkExistsIn(folders.userStartup, brandName) || BrandLinkExistsIn(folders.commonStartup, brandName) ||
           BrandLinkExistsIn(folders.userDesktop, brandName) || BrandLinkExistsIn(folders.commonDesktop, brandName);
}

std::wstring UninstallerPath(const ProductPlace& place) { return place.installDir + L"Uninstall.exe"; }

bool RefreshShortcuts(const ProductPlace& place) { return RefreshShortcutsIn(ResolveShellFolders(), place); }

bool RefreshShortcutsIn(const ShellFolders& folders, const ProductPlace& place) {
    const std::wstring& brand = place.brandName;
    const std::wstring group = ProgramGroup(folders.userPrograms, brand);
    const std::wstring productTarget = place.installDir + place.mainExeName;
    const std::wstring uninstallerTarget = UninstallerPath(place);
    const std::wstring productDescription = brand + L" av phone";
    const std::wstring uninstallerDescription = L"Uninstall " + brand;

    // The chain goes on while the shell can make links at all; a link whose
    // file could not be saved is only remembered for the result.
    bool ok = true;
    bool allSaved = true;
    auto write = [&](const std::wstring& target, const std::wstring& link, const std::wstring& description) {
        bool saved = false;
        ok = CreateShortcut(target, L"", place.installDir, link, description, &saved);
        allSaved = allSaved && saved;
    };
    const std::wstring startupLink = ExistingBrandLink(folders.userStartup, folders.commonStartup, brand);
    if (!startupLink.empty()) write(productTarget, startupLink, productDescription);
    const std::wstring desktopLink = ExistingBrandLink(folders.userDesktop, folders.commonDesktop, brand);
    if (ok && !desktopLink.empty()) write(productTarget, desktopLink, productDescription);
    if (!group.empty()) {
        if (ok) write(productTarget, group + L"\\" + brand + L".lnk", productDescription);
        if (ok) write(uninstallerTarget, group + L"\\Uninstall " + brand + L".lnk", uninstallerDescription);
    }
    return ok && allSaved;
}

}  // namespace norix::setup
