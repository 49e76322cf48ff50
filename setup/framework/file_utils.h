// File and folder tests and operations over the wide file functions.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace norix::setup::framework {

// A drive's path ("C:\...") or a share's ("\\server\..."): one that depends
// neither on the current folder nor on the library search order.
bool IsFullPath(const std::wstring& path);

// The path as the wide file functions take it past MAX_PATH: a full path
// ("C:\..." or "\\server\share\...") made whole by GetFullPathName (no
// "." or ".." left, slashes turned round) and given the "\\?\" or
// "\\?\UNC\" prefix. A relative path, or one that already has the
// prefix, is returned as it is.
std::wstring ExtendedLengthPath(const std::wstring& path);

// The full path made whole as above, without the prefix; a relative path as
// it is.
std::wstring NormalisedFullPath(const std::wstring& path);

// The length of a full path's root: "C:\" is 3; "\\server\share\" runs
// to the backslash after the share, or to the end without one. 0 for a
// relative path.
std::size_t PathRootLength(const std::wstring& path);

// True only for an existing entry that is not a folder and whose last-write
// time, in local time, can be written as a DOS date and time (years 1980 to
// 2107). Files outside that range do not count: every folder walk of the
// setup passes them over.
bool FileExists(const std::wstring& path);

// True when `path` names an existing folder.
bool DirectoryExists(const std::wstring& path);

// Creates one folder whose parent exists; true on success.
bool CreateDir(const std::wstring& path);

// Moves a file to a new name; true on success.
bool RenameFile(const std::wstring& from, const std::wstring& to);

// Deletes a file; true on success.
bool DeleteFileAt(const std::wstring& path);

// Writes all `size` bytes at `data` to the open `file`; false when a write fails.
bool WriteAll(HANDLE file, const unsigned char* data, std::size_t size);

// Full path of the running program's executable.
std::wstring ModuleFileName();

}  // namespace norix::setup::framework
