// File helpers that the Windows test fixtures share: each test works in a
// folder of its own and removes it again.
#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace norix::testing {

// Removes a folder (trailing backslash or not) with everything in it,
// read-only files included, or a single file. A link goes itself, never what
// it points at.
void RemoveTree(const std::string& path);
// Writes the bytes as the whole file; a failure fails the current test.
void WriteBytes(const std::string& path, const std::string& bytes);
// The whole file; "<missing>" when there is none, so that a missing file
// never compares equal to an expected empty one.
std::string ReadBytes(const std::string& path);
bool IsFile(const std::string& path);    // exists and is no folder
bool IsFolder(const std::string& path);  // exists and is a folder

// A test's TempFolder removed with RemoveTree: what a host link in it points
// at stays, and read-only files go too.
class ScratchFolder : public TempFolder {
public:
    ScratchFolder() : TempFolder(&RemoveTree) {}
};

// The folder of the running test program, ending with a backslash: the
// libraries and helper programs a test needs are built beside it.
std::string ProgramFolder();
// The shipped language files as built (<build>/lang/), as a Windows path
// ending with a backslash.
std::string LanguageFolder();
// Names in a folder, "." and ".." left out, sorted.
std::vector<std::string> NamesIn(const std::string& folder);

}  // namespace norix::testing
