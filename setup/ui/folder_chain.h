// The install folder as the path dialog accepts it, and its creation level by level.
#pragma once

#include <string>

namespace norix::setup {

// The typed text without leading and trailing blanks and control characters,
// with a backslash appended when it does not end in one; empty when nothing
// but blanks was typed.
std::wstring NormaliseInstallPath(const std::wstring& typed);

// Creates the missing folders of `path` (ending in a backslash) from the
// outermost inwards. The root (the drive, or a share's server and name) is
// never created, and a doubled separator creates no empty level. Stops at the first level that
// cannot be created; the levels made before it remain. True when `path`
// names an existing folder afterwards.
bool CreateFolderChain(const std::wstring& path);

}  // namespace norix::setup
