// Every program of the sample product notes its own start in one log on drive
// C:, so that a test or the demo can tell which programs a setup started, from
// where and with what arguments. The log is UTF-8, so that a path in any
// script reads back with its own characters whatever the system's code page.
#pragma once

#include <string>

namespace norix::testing {

constexpr wchar_t kStartLogPath[] = L"C:\\norix-sample.log";

// The arguments of this process: its command line without the program name.
std::wstring OwnArguments();
// The full path of this program's file.
std::wstring OwnPath();
// Appends "started: PATH | args: ARGS" and a CR LF to the start log.
void LogStart();

}  // namespace norix::testing
