// The shell folders the shortcuts live in.
#pragma once

#include <string>

namespace norix::setup {

// The file-system path of a CSIDL_* folder, without a trailing backslash;
// empty when the shell cannot resolve it.
std::wstring SpecialFolderPath(int csidl);

struct ShellFolders {
    std::wstring userStartup;
    std::wstring commonStartup;
    std::wstring userDesktop;
    std::wstring commonDesktop;
    std::wstring userPrograms;
};

ShellFolders ResolveShellFolders();

}  // namespace norix::setup
