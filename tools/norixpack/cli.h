// The command-line front of norixpack: every command registers itself here,
// failures travel as CliError to the one handler in main.cpp.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace norixpack {

// A failure the user caused or must act on; main prints "norixpack: <what>" and exits 1.
class CliError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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

// Throws a usage error for `command` unless args has exactly `count` entries.
void RequireArgumentCount(const Arguments& args, std::size_t count, const char* command);

}  // namespace norixpack

#define NORIXPACK_COMMAND(name, usage, summary, function) \
    static const ::norixpack::CommandRegistration name##_registration({#name, usage, summary, function})
