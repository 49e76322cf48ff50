// File helpers that the Windows test fixtures share: each test works in a
// folder of its own and removes it again.
#pragma once

#include <string>

namespace norix::testing {

// Removes a folder (path ending with a backslash) with everything in it,
// read-only files included.
void RemoveTree(const std::string& folder);
// Writes the bytes as the whole file; a failure fails the current test.
void WriteBytes(const std::string& path, const std::string& bytes);
// The whole file; "<missing>" when it cannot be opened, "<unreadable>" when it cannot be read.
std::string ReadBytes(const std::string& path);
bool IsFile(const std::string& path);    // exists and is no folder
bool IsFolder(const std::string& path);  // exists and is a folder

}  // namespace norix::testing
