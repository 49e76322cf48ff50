// The shell's folder browser, as the install path dialog's browse button uses it.
#pragma once

#include <string>

namespace norix::setup::framework {

// Lets the user pick a file-system folder. `title` is the instruction text
// above the tree; a non-empty `root` is the tree's root (else the desktop).
// An existing `folder` is preselected; a `folder` that names no folder is
// cleared first. On OK returns true with `folder` set to the chosen path as
// the shell gives it (no trailing backslash except for a drive root). The
// application's other windows are disabled and critical-error boxes are
// suppressed while the browser is open.
bool SelectDirectory(const std::wstring& title, const std::wstring& root, std::wstring& folder);

}  // namespace norix::setup::framework
