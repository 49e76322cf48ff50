// What a Windows test cannot make through Windows calls under Wine, made on
// the host instead: Wine shows a host symbolic link as a reparse point, and a
// folder of another host user as owned by somebody else.
#pragma once

#include <string>

namespace norix::testing {

// True when the test runs under Wine and can reach the host.
bool HostReachable();

// Makes `link` (a Windows path, no trailing backslash) a host symbolic link to
// the folder `target`; true on success.
bool MakeHostLink(const std::wstring& link, const std::wstring& target);

// Removes the host link itself, never what it points at.
bool RemoveHostLink(const std::wstring& link);

// When `path` (trailing backslash allowed) is a link, a junction or another
// reparse point: removes it, never what it points at, and answers true.
// Wine's own RemoveDirectoryW on a host link removes the folder behind it.
bool RemoveIfLink(const std::wstring& path);

// Gives `path` to another host user; false when the host does not allow it
// (the tests run as a user that may not give files away).
bool GiveToAnotherHostUser(const std::wstring& path);

}  // namespace norix::testing
