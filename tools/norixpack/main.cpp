#include <cstdio>
#include <exception>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "cli.h"

namespace norixpack {
namespace {

std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

void PrintUsage() {
    std::printf("usage: norixpack COMMAND ARGS...\n\ncommands:\n");
    for (const Command& c : Commands()) std::printf("  %s %s\n      %s\n", c.name, c.usage, c.summary);
}

}  // namespace

CommandRegistration::CommandRegistration(const Command& command) { Registry().push_back(command); }

const std::vector<Command>& Commands() { return Registry(); }

void RequireArgumentCount(const Arguments& args, std::size_t count, const char* command) {
    if (args.size() == count) return;
    for (const Command& c : Commands())
        if (std::string(c.name) == command)
            throw CliError(std::string("usage: norixpack ") + c.name + " " + c.usage);
    throw CliError(std::string("usage: norixpack ") + command);
}

}  // namespace norixpack

int main(int argc, char** argv) {
    using namespace norixpack;
#if defined(__GLIBC__)
    // The codec's threads allocate blocks' buffers that the calling thread
    // frees. With an arena per thread (glibc's default), each arena keeps
    // what is freed into it, and the process holds several blocks' worth of
    // memory per thread for nothing; the allocations are a few per block, so
    // one arena costs no waiting.
    mallopt(M_ARENA_MAX, 1);
#endif
    if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        PrintUsage();
        return 0;
    }
    try {
        if (argc < 2) throw CliError("no command given (try norixpack --help)");
        const std::string name = argv[1];
        const Arguments args(argv + 2, argv + argc);
        for (const Command& c : Commands()) {
            if (name == c.name) {
                c.run(args);
                return 0;
            }
        }
        throw CliError("unknown command '" + name + "' (try norixpack --help)");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "norixpack: %s\n", e.what());
        return 1;
    }
}
