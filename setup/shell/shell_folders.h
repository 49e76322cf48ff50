// The shell folders the shortcuts live in.
#pragma once

#include <string>

namespace norix::setup {

// The file-system path of a CSIDL_* folder, without a trailing backslash;
// empty when the shell cannot resolve it.
std::string SpecialFolderPath(int csidl);

struct ShellFolders {
    std::string userStartup;
    std::string commonStartup;
    std::string userDesktop;
    std::string commonDesktop;
    std::string userPrograms;
};

ShellFolders ResolveShellFolders();

}  // namespace norix::setup
