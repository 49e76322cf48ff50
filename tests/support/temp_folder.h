// A fresh folder for one test, named after the running test and removed with
// everything in it when the test ends; under Wine it lies on the prefix's
// drive C:, natively in the system's temporary folder.
#pragma once

#include <string>

#include "tests/support/sample_data.h"

namespace norix::testing {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Path of `name` inside the folder.
    std::string operator/(const std::string& name) const { return path_ + name; }
    // The folder, ending with the platform's separator.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A name for a new folder of the running test, "<suite>.<test>.<n>": n counts
// the names given so far, since a test may hold several folders at once.
std::string TestFolderName();

// The whole file; empty when it cannot be read.
Bytes ReadFileBytes(const std::string& path);
// Writes `bytes` as the whole file; a failure fails the current test.
void WriteFileBytes(const std::string& path, const Bytes& bytes);
bool FileExists(const std::string& path);  // exists and is no folder

}  // namespace norix::testing
