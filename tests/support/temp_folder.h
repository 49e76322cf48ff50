// A fresh folder for one test, named after the running test and removed with
// everything in it when the test ends; under Wine it lies on the prefix's
// drive C:, natively in the system's temporary folder.
#pragma once

#include <string>

#include "tests/support/sample_data.h"

namespace norix::testing {

class TempFolder {
public:
    // Removes a folder with everything in it.
    using RemoveTreeFunction = void (*)(const std::string& folder);

    // `removeTree` removes the folder; by default std::filesystem does.
    explicit TempFolder(RemoveTreeFunction removeTree = nullptr);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Path of `name` inside the folder.
    std::string operator/(const std::string& name) const { return path_ + name; }
    // The folder, ending with the platform's separator.
    const std::string& Path() const { return path_; }

private:
    void Remove() const;

    RemoveTreeFunction removeTree_;
    std::string path_;
};

// The whole file; empty when it cannot be read.
Bytes ReadFileBytes(const std::string& path);
std::string ReadFileString(const std::string& path);
// Writes `bytes` as the whole file; a failure fails the current test.
void WriteFileBytes(const std::string& path, const Bytes& bytes);
void WriteFileString(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);  // exists and is no folder

}  // namespace norix::testing
