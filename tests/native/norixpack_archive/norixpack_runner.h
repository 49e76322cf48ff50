// Runs the norixpack binary of this build tree in a scratch folder per test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace norixpack_test {

struct RunResult {
    int exitCode = -1;
    std::string errorOutput;
    std::string output;
};

RunResult RunNorixpack(const std::vector<std::string>& args);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& data);

// A fresh folder for one test, removed with everything in it afterwards.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace norixpack_test
