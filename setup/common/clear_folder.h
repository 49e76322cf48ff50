#pragma once

#include <string>

// Deletes every file directly in `folder` (a path ending in a backslash) and
// then removes the folder if that left it empty. Sub-folders are never
// entered; nothing is reported.
void ClearFolder(const std::string& folder);
