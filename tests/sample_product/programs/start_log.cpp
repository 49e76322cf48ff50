#include "start_log.h"

#include <windows.h>

namespace norix::testing {

std::wstring OwnArguments() {
    const wchar_t* text = ::GetCommandLineW();
    // The program name is either quoted or ends at the first blank.
    if (*text == L'"') {
        ++text;
        while (*text && *text != L'"') ++text;
        if (*text == L'"') ++text;
    } else {
        while (*text && *text != L' ' && *text != L'\t') ++text;
    }
    while (*text == L' ' || *text == L'\t') ++text;
    return text;
}

std::wstring OwnPath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length);
}

void LogStart() {
    const std::wstring line = L"started: " + OwnPath() + L" | args: " + OwnArguments() + L"\r\n";
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), &utf8[0], size, nullptr, nullptr);
    // Append-only access makes each write land at the end even when two of the
    // product's programs start at the same moment.
    HANDLE log = ::CreateFileW(kStartLogPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(log, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    ::CloseHandle(log);
}

}  // namespace norix::testing
