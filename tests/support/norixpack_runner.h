// Runs the norixpack binary of this build tree, natively (or through the
// build's emulator), with its output and errors caught.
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

// `shellPrefix` runs in the same shell first: a limit for the command, say.
RunResult RunNorixpack(const std::vector<std::string>& args, const std::string& shellPrefix = "");

// The norixpack program of this build tree, for a test that copies it elsewhere.
std::filesystem::path NorixpackProgram();
// A copy of norixpack, run as RunNorixpack runs the build's own.
RunResult RunNorixpackAt(const std::filesystem::path& program, const std::vector<std::string>& args);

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

// Every entry below the folder, sorted: what a run left behind.
std::vector<std::filesystem::path> EntriesBelow(const std::filesystem::path& folder);

}  // namespace norix::testing
