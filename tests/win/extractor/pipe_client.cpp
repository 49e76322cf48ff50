// Another process that gets to the setup's decoder pipe before the library:
// it connects to the pipe named on its command line and writes the bytes of
// the file named after it, as a process that wanted to hand the setup files
// of its own would.
#include <windows.h>

#include <vector>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const HANDLE records = ::CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (records == INVALID_HANDLE_VALUE) return 3;
    std::vector<char> bytes(::GetFileSize(records, nullptr));
    DWORD got = 0;
    const BOOL read = bytes.empty() || ::ReadFile(records, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    ::CloseHandle(records);
    if (!read) return 3;
    const HANDLE pipe = ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return 4;
    DWORD written = 0;
    ::WriteFile(pipe, bytes.data(), got, &written, nullptr);
    ::CloseHandle(pipe);
    return 0;
}
