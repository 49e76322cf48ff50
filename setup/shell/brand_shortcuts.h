// The brand's shortcuts: its startup and desktop links and its program group
// in the Start menu, for the product at `place`.
#pragma once

#include <string>

#include "setup/common/product_place.h"
#include "setup/shell/shell_folders.h"

namespace norix::setup {

// The product's uninstaller, which its group link and its installed-programs
// entry start: the install folder + "Uninstall.exe".
std::wstring UninstallerPath(const ProductPlace& place);

// True when `brandName` + ".lnk" is a file in the user or common startup or
// desktop folder.
bool AnyShortcutExists(const std::wstring& brandName);

// Points the brand's existing startup and desktop links at the installed
// executable and writes the program group's two links. The links are written
// in a fixed chain (startup, desktop, group link, uninstall link) that stops
// when the shell cannot make a link object; a link whose file cannot be saved
// does not stop it. True when every link attempted was written.
bool RefreshShortcuts(const ProductPlace& place);

// The same over folders the caller has resolved.
bool RefreshShortcutsIn(const ShellFolders& folders, const ProductPlace& place);

}  // namespace norix::setup
