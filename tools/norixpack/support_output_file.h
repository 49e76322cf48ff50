// Output files and folders appear whole or not at all: they are written under
// a temporary name beside the target and renamed into place at the end.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace norixpack {

// Calls write(temporaryPath) and renames the result to path; on any failure the
// temporary file is removed and the error passed on.
void WriteOutputAtomically(const std::string& path, const std::function<void(const std::string& temporaryPath)>& write);
void WriteOutputFile(const std::string& path, const std::vector<unsigned char>& data);

// Calls fill(temporaryFolder), a new empty folder, and renames it to path,
// which must not exist or be an empty folder (checked before fill runs); on
// any failure the temporary folder is removed with everything in it and the
// error passed on.
void WriteOutputFolderAtomically(const std::string& path,
                                 const std::function<void(const std::string& temporaryFolder)>& fill);

}  // namespace norixpack
