#include "start_log.h"

#include <windows.h>

namespace norix::testing {

std::string OwnArguments() {
    const char* text = ::GetCommandLineA();
    // The program name is either quoted or ends at the first blank.
    if (*text == '"') {
        ++text;
        while (*text && *text != '"') ++text;
        if (*text == '"') ++text;
    } else {
        while (*text && *text != ' ' && *text != '\t') ++text;
    }
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

std::string OwnPath() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

void LogStart() {
    const std::string line = "started: " + OwnPath() + " | args: " + OwnArguments() + "\r\n";
    // Append-only access makes each write land at the end even when two of the
    // product's programs start at the same moment.
    HANDLE log = ::CreateFileA(kStartLogPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    ::CloseHandle(log);
}

}  // namespace norix::testing
