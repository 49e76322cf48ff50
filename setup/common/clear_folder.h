#pragma once

#include <string>

namespace norix::setup {

// Deletes every file directly in `folder` (a path ending in a backslash) and
// then removes the folder if that left it empty. Sub-folders are never
// entered, and neither is `folder` itself when it is a link, a junction or
// any other reparse point: then nothing happens. A file named `kept` (letter
// case ignored) stays, and with it the folder. Nothing is reported.
void ClearFolder(const std::wstring& folder, const std::wstring& kept = L"");

}  // namespace norix::setup
