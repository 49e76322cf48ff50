/*
 * Builds a shell command from the arguments, runs it with std::system and returns the exit code
 * with both output streams. The streams pass through files in a temporary folder of their own, so
 * they never appear in a test's scratch folder.
 */
#include "norixpack_runner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace norix::testing {
namespace {

// Inside single quotes the shell changes nothing, so only the quote itself needs care: it's
// becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

RunResult RunNorixpack(const std::vector<std::string>& args) {
    ScratchFolder streams;
    // The launcher stays unquoted, so the shell splits it into words.
    std::string command = std::string(NORIXPACK_LAUNCHER) + " " + Quote(NORIXPACK_PATH);
    for (const std::string& arg : args) command += " " + Quote(arg);
    command += " >" + Quote((streams / "out").string()) + " 2>" + Quote((streams / "err").string());
    const int status = std::system(command.c_str());
    RunResult result;
    // -1 matches no exit code that a test expects.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = ReadFile(streams / "out");
    result.errorOutput = ReadFile(streams / "err");
    return result;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
}

}  // namespace norix::testing
