#include "tools/norixpack/commands/threads_option.h"

#include <string>

#include "codec/parallel/parallel_adapters.h"

namespace norixpack {
namespace {

int ParseThreads(const std::string& text) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || value < 1 || value > 256)
        throw CliError("--threads takes a number from 1 to 256, not '" + text + "'");
    return value;
}

}  // namespace

int TakeThreadsOption(Arguments& args) {
    int threads = norix::codec::ProcessorCount();
    for (std::size_t i = 0; i < args.size();) {
        const std::string& arg = args[i];
        if (arg == "--threads" || arg == "-j") {
            if (i + 1 >= args.size()) throw CliError(arg + " needs a number of threads");
            threads = ParseThreads(args[i + 1]);
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        } else if (arg.rfind("--threads=", 0) == 0) {
            threads = ParseThreads(arg.substr(10));
            args.erase(args.begin() + static_cast<long>(i));
        } else if (arg.size() > 2 && arg.rfind("-j", 0) == 0) {
            threads = ParseThreads(arg.substr(2));
            args.erase(args.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    return threads;
}

}  // namespace norixpack
