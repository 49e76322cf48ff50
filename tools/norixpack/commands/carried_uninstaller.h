// The uninstaller a setup carries (norixpack setup --uninstaller): a Windows
// program of the stub's machine type, put into the product archive as its
// top-level Uninstall.exe, which the setup installs like every product file
// and the installed-programs entry names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/norixpack/setup_checks/problems.h"

namespace norixpack {

// A PE program, not a DLL, of the stub's machine type.
Problems CheckUninstallerProgram(const std::vector<unsigned char>& program, std::uint16_t stubMachine);

// The product archive with the program read from `programPath` as its last
// top-level record Uninstall.exe, with that file's times; every record before
// it stays as it was, in one stream compressed anew on `threads` threads (an
// archive is one stream). CliError, one line naming `productPath`, when the
// product has a top-level Uninstall.exe of its own, a file or a folder, in
// any letter case.
std::vector<unsigned char> WithCarriedUninstaller(const std::vector<unsigned char>& product,
                                                  const std::string& productPath,
                                                  const std::vector<unsigned char>& program,
                                                  const std::string& programPath, int threads);

}  // namespace norixpack
