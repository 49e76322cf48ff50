// Where the program looks for libraries. An elevated program started from a
// download folder must not pick up a library planted beside it.
#pragma once

#include <windows.h>

#include <string>

namespace norix::setup::framework {

// Limits the process's library search to the system folder: through
// SetDefaultDllDirectories where the system has it (looked up at run time),
// otherwise by taking the current folder out of the search (SetDllDirectoryW(L"")).
// Called first thing in the entry point, before anything loads a library by name.
void RestrictLibrarySearch();

// Loads the library at `fullPath` (a drive or network path; anything else is
// refused with null), its own imports from the system folder where the system
// allows saying so. Null when it cannot be loaded.
HMODULE LoadLibraryByFullPath(const std::wstring& fullPath);

}  // namespace norix::setup::framework
