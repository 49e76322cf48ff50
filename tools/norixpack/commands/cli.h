// The command-line front of norixpack: every command registers itself here,
// with its usage written once for the help text and its usage errors.
#pragma once

#include <string>
#include <vector>

#include "tools/norixpack/cli_error.h"

namespace norixpack {

using Arguments = std::vector<std::string>;
using CommandFunction = void (*)(const Arguments& args);

struct Command {
    const char* name;
    const char* usage;    // the arguments, for the help text
    const char* summary;  // one line
    CommandFunction run;
};

// Registers a command at start-up; used through NORIXPACK_COMMAND.
struct CommandRegistration {
    explicit CommandRegistration(const Command& command);
};

const std::vector<Command>& Commands();

// The help text: every command with its usage and summary, on stdout.
void PrintHelp();

// "usage: norixpack COMMAND ARGS" of a registered command.
std::string UsageLine(const std::string& command);

// Throws a usage error for `command` unless args has exactly `count` entries.
void RequireArgumentCount(const Arguments& args, std::size_t count, const char* command);

}  // namespace norixpack

#define NORIXPACK_COMMAND(name, usage, summary, function) \
    static const ::norixpack::CommandRegistration name##_registration({#name, usage, summary, function})
