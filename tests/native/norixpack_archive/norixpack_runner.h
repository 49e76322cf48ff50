// Runs the norixpack binary of this build tree in a scratch folder per test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace norix::testing {

struct RunResult {
    int exitCode = -1;
    std::string errorOutput;
    std::string output;
};

RunResult RunNorixpack(const std::vector<std::string>& args);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& data);

// A fresh folder for one test, removed with everything in it afterwards,
// seen as a filesystem path.
class ScratchFolder {
public:
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    norix::testing::TempFolder folder_;
    std::filesystem::path path_{folder_.Path()};
};

}  // namespace norix::testing
