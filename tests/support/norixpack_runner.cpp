#include "norixpack_runner.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

namespace norix::testing {
namespace {

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

RunResult Run(const std::filesystem::path& program, const std::vector<std::string>& args,
              const std::string& shellPrefix) {
    ScratchFolder streams;
    std::string command = shellPrefix + std::string(NORIXPACK_LAUNCHER) + " " + Quote(program.string());
    for (const std::string& arg : args) command += " " + Quote(arg);
    command += " >" + Quote((streams / "out").string()) + " 2>" + Quote((streams / "err").string());
    const int status = std::system(command.c_str());
    RunResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = ReadFileString(streams / "out");
    result.errorOutput = ReadFileString(streams / "err");
    return result;
}

}  // namespace

RunResult RunNorixpack(const std::vector<std::string>& args, const std::string& shellPrefix) {
    return Run(NORIXPACK_PATH, args, shellPrefix);
}

std::filesystem::path NorixpackProgram() { return NORIXPACK_PATH; }

RunResult RunNorixpackAt(const std::filesystem::path& program, const std::vector<std::string>& args) {
    return Run(program, args, "");
}

std::vector<std::filesystem::path> EntriesBelow(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace norix::testing
