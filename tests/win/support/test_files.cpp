#include "test_files.h"

#include <windows.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "host_files.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/handles.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {

void RemoveTree(const std::string& path) {
    if (path.empty() || RemoveIfLink(path)) return;
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(path.c_str());
        return;
    }
    const std::string folder = path.back() == '\\' ? path : path + "\\";
    WIN32_FIND_DATAA entry;
    framework::FindHandle find(::FindFirstFileA((folder + "*").c_str(), &entry));
    if (find) {
        do {
            const std::string name = entry.cFileName;
            if (name != "." && name != "..") RemoveTree(folder + name);
        } while (::FindNextFileA(find.Get(), &entry));
    }
    find.Reset();
    ::RemoveDirectoryA(folder.c_str());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    framework::FileHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file) << path;
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ASSERT_EQ(written, bytes.size());
}

std::string ReadBytes(const std::string& path) { return IsFile(path) ? ReadFileString(path) : "<missing>"; }

bool IsFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::string& path) { return framework::DirectoryExists(path); }

std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string program = path;
    return program.substr(0, program.find_last_of('\\') + 1);
}

std::string LanguageFolder() {
    // Wine shows the host's file system as drive Z:.
    std::string folder = "Z:" NORIX_LANGUAGE_DIR "\\";
    for (char& c : folder)
        if (c == '/') c = '\\';
    return folder;
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    framework::FindHandle find(::FindFirstFileA((folder + "*").c_str(), &entry));
    if (!find) return names;
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileA(find.Get(), &entry));
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace norix::testing
