// File helpers that the Windows test fixtures share: each test works in a
// folder of its own and removes it again. Paths are UTF-16, as the setup's.
#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace norix::testing {

// Removes a folder (trailing backslash or not) with everything in it,
// read-only files included, or a single file. A link goes itself, never what
// it points at.
void RemoveTree(const std::wstring& path);
// Writes the bytes as the whole file; a failure fails the current test.
void WriteBytes(const std::wstring& path, const std::string& bytes);
// The whole file; "<missing>" when it cannot be opened, "<unreadable>" when it cannot be read.
std::string ReadBytes(const std::wstring& path);
bool IsFile(const std::wstring& path);    // exists and is no folder
bool IsFolder(const std::wstring& path);  // exists and is a folder

// A test's TempFolder removed with RemoveTree: what a host link in it points
// at stays, and read-only files go too. Its paths are UTF-16.
class ScratchFolder : public TempFolder {
public:
    ScratchFolder();
    // Path of `name` inside the folder.
    std::wstring operator/(const std::wstring& name) const { return Path() + name; }
    // The folder, ending with a backslash.
    std::wstring Path() const;
};

// The folder of the running test program, ending with a backslash: the
// libraries and helper programs a test needs are built beside it.
std::wstring ProgramFolder();
// The shipped language files as built (<build>/lang/), as a Windows path
// ending with a backslash.
std::wstring LanguageFolder();
// Names in a folder, "." and ".." left out, sorted.
std::vector<std::wstring> NamesIn(const std::wstring& folder);

// GBK bytes as UTF-16 and back, for texts and names that a test stores.
std::wstring FromGbk(const std::string& gbk);
std::string ToGbk(const std::wstring& text);
// UTF-16 as UTF-8 and back, for paths handed to narrow interfaces.
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& utf8);

}  // namespace norix::testing
