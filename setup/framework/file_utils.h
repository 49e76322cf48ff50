// File and folder tests and operations over the ANSI file functions.
#pragma once

#include <string>

namespace norix::setup::framework {

// True only for an existing entry that is not a folder and whose last-write
// time, in local time, can be written as a DOS date and time (years 1980 to
// 2107). Files outside that range do not count: every folder walk of the
// setup passes them over.
bool FileExists(const std::string& path);

// True when `path` names an existing folder.
bool DirectoryExists(const std::string& path);

// Creates one folder whose parent exists; true on success.
bool CreateDir(const std::string& path);

// Moves a file to a new name; true on success.
bool RenameFile(const std::string& from, const std::string& to);

// Deletes a file; true on success.
bool DeleteFileAt(const std::string& path);

// Full path of the running program's executable.
std::string ModuleFileName();

}  // namespace norix::setup::framework
