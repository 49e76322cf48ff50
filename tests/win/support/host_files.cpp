#include "host_files.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "test_files.h"

namespace norix::testing {
namespace {

using UnixFileNameFunction = char*(__cdecl*)(const WCHAR*);

UnixFileNameFunction FindUnixFileName() {
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return nullptr;
    return reinterpret_cast<UnixFileNameFunction>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_unix_file_name")));
}

// The host path of a Windows path; "" when there is none.
std::string HostPath(std::wstring path) {
    UnixFileNameFunction unixFileName = FindUnixFileName();
    if (unixFileName == nullptr) return "";
    if (path.size() > 3 && path.back() == L'\\') path.pop_back();
    char* host = unixFileName(path.c_str());
    if (host == nullptr) return "";
    std::string result = host;
    ::HeapFree(::GetProcessHeap(), 0, host);
    return result;
}

// A marker name that no other command, of this test program or of another
// one running at the same time in the same prefix, uses.
std::wstring NewMarkerPath() {
    static std::atomic<unsigned> count{0};
    return L"C:\\host-command-done-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++count);
}

// Runs a host shell command line (without double quotes). Wine starts a host
// program named by its host path but hands out no handle to wait on, so the
// command leaves a marker file when it has succeeded.
bool RunOnHost(const std::string& command) {
    const std::wstring marker = NewMarkerPath();
    const std::string hostMarker = HostPath(marker);
    if (hostMarker.empty()) return false;
    std::string line = "/bin/sh -c \"" + command + " && touch '" + hostMarker + "'\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    if (process.hThread) ::CloseHandle(process.hThread);
    if (process.hProcess) ::CloseHandle(process.hProcess);
    for (int waited = 0; waited < 10000; waited += 20) {
        if (IsFile(marker)) {
            ::DeleteFileW(marker.c_str());
            return true;
        }
        ::Sleep(20);
    }
    return false;
}

std::string Quoted(const std::string& hostPath) { return "'" + hostPath + "'"; }

}  // namespace

bool HostReachable() { return FindUnixFileName() != nullptr; }

bool MakeHostLink(const std::wstring& link, const std::wstring& target) {
    const std::string hostLink = HostPath(link);
    const std::string hostTarget = HostPath(target);
    if (hostLink.empty() || hostTarget.empty()) return false;
    return RunOnHost("ln -s " + Quoted(hostTarget) + " " + Quoted(hostLink));
}

bool RemoveHostLink(const std::wstring& link) {
    const std::string hostLink = HostPath(link);
    return !hostLink.empty() && RunOnHost("rm -f " + Quoted(hostLink));
}

bool RemoveIfLink(const std::wstring& entry) {
    std::wstring path = entry;
    if (path.size() > 3 && path.back() == L'\\') path.pop_back();
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    if (HostReachable()) {
        RemoveHostLink(path);
    } else if (!::RemoveDirectoryW(path.c_str())) {
        ::DeleteFileW(path.c_str());  // Windows removes a junction or link itself
    }
    return true;
}

bool GiveToAnotherHostUser(const std::wstring& path) {
    const std::string hostPath = HostPath(path);
    return !hostPath.empty() && RunOnHost("chown 4321 " + Quoted(hostPath));
}

}  // namespace norix::testing
