// The host's file system as the archive commands need it: POSIX names are
// UTF-8 and converted to and from the ANSI code page (GBK) here; on Windows
// the ANSI interfaces hand out the code page's bytes directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norixpack {

struct HostEntry {
    std::string hostName;  // as the file system spells it
    std::string ansiName;  // as an archive record carries it
    bool isFolder = false;
    std::uint64_t creationTime = 0;   // FILETIME
    std::uint64_t lastWriteTime = 0;  // FILETIME
};

// Entries of a folder, "." and ".." left out, sorted bytewise by ansiName so
// that the same folder always gives the same archive. Throws CliError naming
// a file whose name has no ANSI form or that is neither a file nor a folder.
std::vector<HostEntry> ListHostFolder(const std::string& folder);

// Creation and last-write time of a file or folder, as FILETIME.
void HostTimes(const std::string& path, std::uint64_t& creationTime, std::uint64_t& lastWriteTime);
bool IsHostFolder(const std::string& path);
bool IsHostFile(const std::string& path);
std::uint64_t HostFileSize(const std::string& path);

std::vector<unsigned char> ReadHostFile(const std::string& path);
// Creates or replaces the file.
void WriteHostFile(const std::string& path, const std::vector<unsigned char>& data);
std::string JoinHostPath(const std::string& folder, const std::string& name);
// Creates the folder unless it exists; its parent must exist.
void MakeHostFolder(const std::string& path);
// Where the host cannot set a creation time (Linux), only the last-write time is restored.
void SetHostTimes(const std::string& path, std::uint64_t creationTime, std::uint64_t lastWriteTime);
// The record name's host form below a folder: GBK converted to UTF-8 on POSIX, backslashes as separators.
std::string HostNameFromAnsi(const std::string& ansiName);
// A GBK text as the terminal shows it: UTF-8 on POSIX, the console's code page
// on Windows; bytes that are no GBK text come out as '?'.
std::string TerminalTextFromGbk(const std::string& gbk);
// A command-line argument as UTF-8 text: POSIX arguments are UTF-8 already,
// Windows ones arrive in the ANSI code page. Nothing when the bytes are no
// text of that encoding.
std::optional<std::string> Utf8FromArgument(const std::string& argument);
// UTF-8 text in GBK (code page 936); nothing when a character has no GBK form.
std::optional<std::string> GbkFromUtf8(const std::string& utf8);
// GBK text in UTF-8; nothing when the bytes are no GBK.
std::optional<std::string> Utf8FromGbk(const std::string& gbk);
// The folder that holds the running program, absolute, without a trailing separator.
std::string RunningProgramFolder();
// The folder a path lies in: everything before its last separator.
std::string ParentHostFolder(const std::string& path);
// Absolute, normalised form of a path, for telling whether two arguments name the same file.
std::string CanonicalHostPath(const std::string& path);
void RemoveHostFile(const std::string& path);
// Removes a folder with everything in it, as far as it can; links are removed, never followed.
void RemoveHostTree(const std::string& path);
// True for a folder with no entry.
bool IsEmptyHostFolder(const std::string& path);
// Renames a file or a folder; a file of the new name is replaced.
void RenameHostFile(const std::string& from, const std::string& to);

}  // namespace norixpack
