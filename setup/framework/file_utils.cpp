#include "setup/framework/file_utils.h"

#include <windows.h>

#include <cwchar>
#include <vector>

namespace norix::setup::framework {
namespace {

bool HasDosTime(const FILETIME& utc) {
    FILETIME local;
    SYSTEMTIME parts;
    if (!::FileTimeToLocalFileTime(&utc, &local)) return false;
    if (!::FileTimeToSystemTime(&local, &parts)) return false;
    // Checked here as well: not every FileTimeToDosDateTime rejects every
    // year that its seven-bit year field cannot hold.
    if (parts.wYear < 1980 || parts.wYear > 2107) return false;
    WORD date = 0;
    WORD time = 0;
    return ::FileTimeToDosDateTime(&local, &date, &time) != 0;
}

const wchar_t kExtendedPrefix[] = L"\\\\?\\";
const wchar_t kExtendedUncPrefix[] = L"\\\\?\\UNC\\";
const wchar_t kDevicePrefix[] = L"\\\\.\\";

bool StartsWith(const std::wstring& path, const wchar_t* prefix) {
    return path.compare(0, std::wcslen(prefix), prefix) == 0;
}

bool IsDrivePath(const std::wstring& path) {
    return path.size() >= 3 && path[1] == L':' && path[2] == L'\\' &&
           ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

// From `start`, past the server's name and the share's, with the backslash
// that ends the share.
std::size_t ShareRootEnd(const std::wstring& path, std::size_t start) {
    const std::size_t serverEnd = path.find(L'\\', start);
    if (serverEnd == std::wstring::npos) return path.size();
    const std::size_t shareEnd = path.find(L'\\', serverEnd + 1);
    return shareEnd == std::wstring::npos ? path.size() : shareEnd + 1;
}

}  // namespace

std::wstring NormalisedFullPath(const std::wstring& path) {
    if (!IsFullPath(path) || StartsWith(path, kExtendedPrefix) || StartsWith(path, kDevicePrefix)) return path;
    std::vector<wchar_t> buffer(path.size() + 1);
    for (;;) {
        const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0) return path;
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length);  // the size it needs, terminator included
    }
}

std::wstring ExtendedLengthPath(const std::wstring& path) {
    const std::wstring full = NormalisedFullPath(path);
    if (!IsFullPath(full) || StartsWith(full, kExtendedPrefix) || StartsWith(full, kDevicePrefix)) return full;
    if (IsDrivePath(full)) return kExtendedPrefix + full;
    return kExtendedUncPrefix + full.substr(2);
}

std::size_t PathRootLength(const std::wstring& path) {
    if (StartsWith(path, kExtendedUncPrefix)) return ShareRootEnd(path, std::wcslen(kExtendedUncPrefix));
    if (StartsWith(path, kExtendedPrefix)) {
        const std::wstring rest = path.substr(std::wcslen(kExtendedPrefix));
        return IsDrivePath(rest) ? std::wcslen(kExtendedPrefix) + 3 : 0;
    }
    if (IsDrivePath(path)) return 3;
    if (IsFullPath(path)) return ShareRootEnd(path, 2);
    return 0;
}

bool IsFullPath(const std::wstring& path) {
    const bool drive = IsDrivePath(path);
    const bool network = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
    return drive || network;
}

bool FileExists(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Not FindFirstFile: a name with wildcards must not match some other file.
    if (!::GetFileAttributesExW(ExtendedLengthPath(path).c_str(), GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    return HasDosTime(data.ftLastWriteTime);
}

bool DirectoryExists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(ExtendedLengthPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateDir(const std::wstring& path) { return ::CreateDirectoryW(ExtendedLengthPath(path).c_str(), nullptr) != 0; }

bool RenameFile(const std::wstring& from, const std::wstring& to) {
    return ::MoveFileW(ExtendedLengthPath(from).c_str(), ExtendedLengthPath(to).c_str()) != 0;
}

bool DeleteFileAt(const std::wstring& path) { return ::DeleteFileW(ExtendedLengthPath(path).c_str()) != 0; }

bool WriteAll(HANDLE file, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        // One WriteFile call takes at most a DWORD's worth.
        const DWORD piece = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
        DWORD written = 0;
        // A write that reports success but moves nothing would repeat forever.
        if (!::WriteFile(file, data, piece, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

std::wstring ModuleFileName() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return L"";
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);  // truncated: the path is longer than the buffer
    }
}

}  // namespace norix::setup::framework
