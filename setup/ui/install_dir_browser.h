// The folder browser behind the path dialog's "..." button.
#pragma once

#include <string>

// The shell's folder browser with `title` above the tree, rooted at `root`
// (empty: the desktop) and preselecting `folder` when it names an existing
// folder. True on OK, with `folder` set to the chosen file-system path.
bool BrowseForInstallDir(const std::string& title, const std::string& root, std::string& folder);
