// Directory archives: member files named after a folder with the extension
// ".dir", each an archive of that folder's files, nested to any depth.
#pragma once

#include <string>

#include "setup/install/progress_view.h"

// Turns the member (a path whose extension is ".dir" in any letter case) into
// the folder beside it that bears its name without the extension: unpacks it
// there, renames the brand's files, points every default.inf at the brand's
// executable and expands the directory archives inside, deleting each after
// its expansion. An empty member gives an empty folder. True when all of it
// was done; false on the first failure (GetLastError tells the system's view)
// and when the worker was asked to stop. The member itself is left for the
// caller. Shows each file handled as the view's file text.
bool ExpandDirArchive(const std::string& memberPath, ProgressView& view);
