// The files norixpack setup takes when --stub, --library or --languages is
// not given: those installed with norixpack, in ../share/norixpack/ from the
// folder of the running program, so that an unpacked copy anywhere finds its
// own. x86/ and x64/ hold the setup program, the library and the uninstaller
// a setup may carry (--uninstaller) of each architecture, languages/ the
// language files. A build tree of the native
// preset has the same folder, linked to the win32 and win64 presets' files.
#pragma once

#include <string>

namespace norixpack {

enum class KitPart { Stub, Library, Languages, Uninstaller };

// The architecture when --arch is not given.
constexpr const char kDefaultArch[] = "x86";

// CliError unless `arch` is one that the installation ships: x86 or x64.
void CheckArch(const std::string& arch);

// The installed file (or folder, for the language files) of `part` for
// `arch`, which CheckArch accepts; CliError, one line naming the path it looked for, when it is missing.
std::string InstalledKitPath(KitPart part, const std::string& arch);

}  // namespace norixpack
