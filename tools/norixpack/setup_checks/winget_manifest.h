// The installer manifest that package managers read (winget's YAML installer
// manifest, schema 1.10.0) for a built setup: how to run it silently, where to
// and with a log, what each of its exit codes means, and the installed-programs
// entry it writes. The publisher completes it with the address the setup is
// served from.
#pragma once

#include <string>

namespace norixpack {

// Texts in UTF-8.
struct WingetFacts {
    std::string displayName;
    std::string displayVersion;
    std::string publisher;
    std::string entryKey;      // the entry's key below ...\Uninstall: the brand
    std::string architecture;  // x86 or x64
    std::string sha256;        // 64 hex digits of the setup file
};

// The manifest's text, ending in a line end.
std::string WingetInstallerManifest(const WingetFacts& facts);

}  // namespace norixpack
