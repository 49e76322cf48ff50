// Room for the install on the drive of the chosen folder, checked when the path
// dialog accepts a folder and before anything is written there: the product's
// files and the directory archives that lie beside them while they are expanded
// (the session's profile.installSpaceNeeded, from the profile).
#pragma once

#include <cstdint>
#include <string>

namespace norix::setup {

// A decimal byte count as the profile stores it; 0 for anything else.
std::uint64_t ParseByteCount(const std::wstring& text);

// The free bytes this user may fill on the drive of `path`, asked of its
// nearest existing folder; false when no part of the path exists.
bool FreeSpaceFor(const std::wstring& path, std::uint64_t& freeBytes);

// A size for the user: tenths of KB, MB or GB (of 1024), the largest unit
// under the size; rounded up or down to the tenth.
std::wstring ByteSizeText(std::uint64_t bytes, bool roundUp);

// The built-in message, in Chinese or English by the system's locale, with
// what is needed rounded up and what is free rounded down.
std::wstring NoSpaceText(std::uint64_t needed, std::uint64_t freeBytes);

// True when the install fits the drive of `path`, or when what it needs or
// what the drive has free is not known. Otherwise the message is shown and
// logged, and false.
bool CheckInstallSpace(const std::wstring& path);

}  // namespace norix::setup
