/*
 * Keeps the table of commands that the registrations fill at start-up, and derives the help text
 * and the usage errors from it.
 */
#include "tools/norixpack/commands/cli.h"

#include <cstdio>

namespace norixpack {
namespace {

// The static inside the function is built at the first call, so registrations in other source
// files can run in any order before main.
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

}  // namespace

CommandRegistration::CommandRegistration(const Command& command) { Registry().push_back(command); }

const std::vector<Command>& Commands() { return Registry(); }

void PrintHelp() {
    std::printf("usage: norixpack COMMAND ARGS...\n       norixpack --version\n\ncommands:\n");
    for (const Command& c : Commands()) std::printf("  %s %s\n      %s\n", c.name, c.usage, c.summary);
}

std::string UsageLine(const std::string& command) {
    for (const Command& c : Commands())
        if (command == c.name) return "usage: norixpack " + command + " " + c.usage;
    return "usage: norixpack " + command;
}

void RequireArgumentCount(const Arguments& args, std::size_t count, const char* command) {
    if (args.size() != count) throw CliError(UsageLine(command));
}

}  // namespace norixpack
