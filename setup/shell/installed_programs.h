// The product's entry in Windows' installed programs (Settings > Apps,
// Programs and Features), written after a successful install when the
// publisher asked for it. The product's own uninstaller removes it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "setup/common/product_place.h"

namespace norix::setup {

// The key below HKEY_LOCAL_MACHINE for the brand `brand`.
std::wstring InstalledProgramsKey(const std::wstring& brand);

// "YYYYMMDD", the form the installed programs read InstallDate in.
std::wstring InstallDateText(const SYSTEMTIME& date);

// Writes the entry of `entry` for the product at `place` and `installedBytes`
// on the disk (counted in KiB, rounded up; left out when 0). Nothing without
// entry.displayName. False, with the system's error for GetLastError, when
// the key or a value cannot be written.
bool WriteInstalledProgramsEntry(const ProductPlace& place, const InstalledProgramsEntry& entry,
                                 std::uint64_t installedBytes);

}  // namespace norix::setup
