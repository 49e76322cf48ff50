// The product's updater: the copy in the Windows folder that the product's
// document type opens with.
#pragma once

#include <string>

// windowsFolder + "selfhood.exe", with one backslash between them.
std::string UpdaterPathIn(const std::string& windowsFolder);

// Copies InstallDir + "update\selfhood.exe" into the Windows folder, replacing
// an older copy, and returns the updater's path: the copy, or the file inside
// InstallDir when the copy fails (which is no failure of the installation).
std::string PlaceUpdater();
