// Where and under which name the product is installed, and the entry it gets
// in the installed programs: what the install, the shell's links and entries
// and the windows all need to know of it.
#pragma once

#include <string>

namespace norix::setup {

// Texts are UTF-16 (see setup/framework/text_encoding.h).
struct ProductPlace {
    std::wstring installDir;   // the chosen folder, trimmed, ending in a backslash
    std::wstring brandName;    // the profile's `main` less its last four characters
    std::wstring mainExeName;  // the profile's `main`, ASCII letters upper-cased
};

// The publisher's entry in Windows' installed programs, as the profile's
// [uninstall] section gives it (formats/setup_profile.h).
struct InstalledProgramsEntry {
    std::wstring displayName;
    std::wstring displayVersion;
    std::wstring publisher;
    std::wstring quietSwitch;  // the uninstaller's switch for running without a window
};

}  // namespace norix::setup
