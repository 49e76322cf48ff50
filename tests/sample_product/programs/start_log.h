// Every program of the sample product notes its own start in one log on drive
// C:, so that a test or the demo can tell which programs a setup started, from
// where and with what arguments.
#pragma once

#include <string>

namespace norix::testing {

constexpr char kStartLogPath[] = "C:\\norix-sample.log";

// The arguments of this process: its command line without the program name.
std::string OwnArguments();
// The full path of this program's file.
std::string OwnPath();
// Appends "started: PATH | args: ARGS" and a CR LF to the start log.
void LogStart();

}  // namespace norix::testing
