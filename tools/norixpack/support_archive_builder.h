// Builds the compressed archive of a folder the way the setup unpacks it.
#pragma once

#include <string>
#include <vector>

namespace norixpack {

// One record per file with its creation and last-write times; each sub-folder
// becomes a member NAME.dir holding the archive of that folder, to any depth.
// Records are sorted bytewise by name, so the same folder always gives the
// same bytes. Times outside the setup's range are clamped with a warning on stderr.
std::vector<unsigned char> BuildFolderArchive(const std::string& folder);

}  // namespace norixpack
