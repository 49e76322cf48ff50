#include <cstdio>
#include <exception>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "norix_version.h"
#include "tools/norixpack/commands/cli.h"

namespace norixpack {
namespace {

void RunCommand(int argc, char** argv) {
    if (argc < 2) throw CliError("no command given (try norixpack --help)");
    const std::string name = argv[1];
    const Arguments args(argv + 2, argv + argc);
    for (const Command& c : Commands()) {
        if (name == c.name) {
            c.run(args);
            return;
        }
    }
    throw CliError("unknown command '" + name + "' (try norixpack --help)");
}

}  // namespace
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
        PrintHelp();
        return 0;
    }
    if (argc >= 2 && std::string(argv[1]) == "--version") {
        std::printf("norixpack %s\n", NORIX_VERSION_TEXT);
        return 0;
    }
    // The one failure handler: whatever went wrong, a line each on stderr and exit 1.
    try {
        RunCommand(argc, argv);
        return 0;
    } catch (const CliError& e) {
        for (const std::string& line : e.Lines()) std::fprintf(stderr, "norixpack: %s\n", line.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "norixpack: %s\n", e.what());
    }
    return 1;
}
