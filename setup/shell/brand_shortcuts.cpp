#include "setup/shell/brand_shortcuts.h"

#include <windows.h>

#include "setup/common/program_state.h"
#include "setup/shell/shortcut.h"

namespace norix::setup {

namespace {

bool IsFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A folder the shell could not resolve holds no link: a path built on the
// empty string would point into the root of the current drive.
std::string BrandLinkIn(const std::string& folder) {
    if (folder.empty()) return {};
    return folder + "\\" + BrandName + ".lnk";
}

bool BrandLinkExistsIn(const std::string& folder) {
    const std::string link = BrandLinkIn(folder);
    return !link.empty() && IsFile(link);
}

// The program group folder, created (one level) when missing; empty when it
// can be neither found nor created.
std::string ProgramGroup(const std::string& programsFolder) {
    if (programsFolder.empty()) return {};
    const std::string group = programsFolder + "\\" + BrandName;
    if (group.size() + 1 > MAX_PATH) return {};
    if (IsFolder(group)) return group;
    return ::CreateDirectoryA(group.c_str(), nullptr) ? group : std::string();
}

// Of a user and a common copy of the same link, the user copy is the one
// rewritten; returns the link to rewrite, or empty when there is none.
std::string ExistingBrandLink(const std::string& userFolder, const std::string& commonFolder) {
    if (BrandLinkExistsIn(userFolder)) return BrandLinkIn(userFolder);
    if (BrandLinkExistsIn(commonFolder)) return BrandLinkIn(commonFolder);
    return {};
}

}  // namespace

bool AnyShortcutExists() {
    const ShellFolders folders = ResolveShellFolders();
    return BrandLinkExistsIn(folders.userStartup) || BrandLinkExistsIn(folders.commonStartup) ||
           BrandLinkExistsIn(folders.userDesktop) || BrandLinkExistsIn(folders.commonDesktop);
}

bool RefreshShortcuts() { return RefreshShortcutsIn(ResolveShellFolders()); }

bool RefreshShortcutsIn(const ShellFolders& folders) {
    const std::string group = ProgramGroup(folders.userPrograms);
    const std::string productTarget = InstallDir + MainExeName;
    const std::string uninstallerTarget = InstallDir + "Uninstall.exe";
    const std::string productDescription = BrandName + " av phone";
    const std::string uninstallerDescription = "Uninstall " + BrandName;

    // The chain goes on while the shell can make links at all; a link whose
    // file could not be saved is only remembered for the result.
    bool ok = true;
    bool allSaved = true;
    auto write = [&](const std::string& target, const std::string& link, const std::string& description) {
        bool saved = false;
        ok = CreateShortcut(target, "", InstallDir, link, description, &saved);
        allSaved = allSaved && saved;
    };
    const std::string startupLink = ExistingBrandLink(folders.userStartup, folders.commonStartup);
    if (!startupLink.empty()) write(productTarget, startupLink, productDescription);
    const std::string desktopLink = ExistingBrandLink(folders.userDesktop, folders.commonDesktop);
    if (ok && !desktopLink.empty()) write(productTarget, desktopLink, productDescription);
    if (!group.empty()) {
        if (ok) write(productTarget, group + "\\" + BrandName + ".lnk", productDescription);
        if (ok) write(uninstallerTarget, group + "\\Uninstall " + BrandName + ".lnk", uninstallerDescription);
    }
    return ok && allSaved;
}

}  // namespace norix::setup
