// The --threads N (-j N) option of the commands that can work on several
// threads.
#pragma once

#include "tools/norixpack/commands/cli.h"

namespace norixpack {

// Removes --threads N, --threads=N, -j N or -jN from `args` and returns N;
// without the option, the number of processor cores. CliError unless N is a
// whole number from 1 to 256. 1 runs the one-thread code.
int TakeThreadsOption(Arguments& args);

}  // namespace norixpack
