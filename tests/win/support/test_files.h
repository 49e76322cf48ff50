// File helpers that the Windows test fixtures share: each test works in a
// folder of its own and removes it again.
#pragma once

#include <string>

namespace norix::testing {

// A fresh folder for one test under C:\norix-tests\, named after the running
// test and removed with RemoveTree when the test ends. Unlike TempFolder it
// leaves what a host link in it points at, and removes read-only files too.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Path of `name` inside the folder.
    std::string operator/(const std::string& name) const { return path_ + name; }
    // The folder, ending with a backslash.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Removes a folder (trailing backslash or not) with everything in it,
// read-only files included, or a single file. A link goes itself, never what
// it points at.
void RemoveTree(const std::string& path);
// Writes the bytes as the whole file; a failure fails the current test.
void WriteBytes(const std::string& path, const std::string& bytes);
// The whole file; "<missing>" when it cannot be opened, "<unreadable>" when it cannot be read.
std::string ReadBytes(const std::string& path);
bool IsFile(const std::string& path);    // exists and is no folder
bool IsFolder(const std::string& path);  // exists and is a folder

// The folder of the running test program, ending with a backslash: the
// libraries and helper programs a test needs are built beside it.
std::string ProgramFolder();

}  // namespace norix::testing
