/*
 * File helpers for the tests: they build, read, list and remove files and folders, and convert
 * text between encodings. Paths go through Reachable before most Windows calls, so long ones work
 * too. ScratchFolder hands its base class a removal function that ends in RemoveTree, which gives
 * scratch folders the same treatment of links and read-only files as the workspace.
 */
#include "test_files.h"

#include <windows.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "host_files.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/handles.h"
#include "setup/framework/text_encoding.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {

namespace {

// Paths past MAX_PATH in the form that reaches them; shorter ones exactly as
// the test wrote them.
std::wstring Reachable(const std::wstring& path) {
    // MAX_PATH is 260 and counts the closing null, so 259 characters still fit as written and 260
    // need the extended form.
    return path.size() < MAX_PATH ? path : framework::ExtendedLengthPath(path);
}

}  // namespace

void RemoveTree(const std::wstring& plainPath) {
    // Links are dealt with before the walk below, which would otherwise enter one and delete the
    // files behind it.
    if (plainPath.empty() || RemoveIfLink(plainPath)) return;
    const std::wstring path = Reachable(plainPath);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // DeleteFileW refuses a read-only file, so its attributes are reset first.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path.c_str());
        return;
    }
    const std::wstring folder = path.back() == L'\\' ? path : path + L"\\";
    WIN32_FIND_DATAW entry;
    framework::FindHandle find(::FindFirstFileW(Reachable(folder + L"*").c_str(), &entry));
    if (find) {
        do {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..") RemoveTree(folder + name);
        } while (::FindNextFileW(find.Get(), &entry));
    }
    // The search handle keeps the folder in use; it must be closed before the folder can be
    // removed.
    find.Reset();
    ::RemoveDirectoryW(Reachable(folder).c_str());
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    framework::FileHandle file(::CreateFileW(Reachable(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for the
    // failure.
    ASSERT_TRUE(file) << path;
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ASSERT_EQ(written, bytes.size());
}

std::string ReadBytes(const std::wstring& path) {
    framework::FileHandle file(
        ::CreateFileW(Reachable(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    // The marker texts make a failed comparison show what went wrong, and keep a missing file
    // apart from an empty one, which gives "".
    if (!file) return "<missing>";
    std::string data(::GetFileSize(file.Get(), nullptr), '\0');
    DWORD got = 0;
    if (!data.empty() && !::ReadFile(file.Get(), &data[0], static_cast<DWORD>(data.size()), &got, nullptr)) {
        return "<unreadable>";
    }
    return data;
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(Reachable(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::wstring& path) { return framework::DirectoryExists(path); }

namespace {

void RemoveTreeAt(const std::string& utf8Path) { RemoveTree(FromUtf8(utf8Path)); }

}  // namespace

// The base class works with UTF-8 paths, hence the converting RemoveTreeAt and the conversion in
// Path.
ScratchFolder::ScratchFolder() : TempFolder(&RemoveTreeAt) {}

std::wstring ScratchFolder::Path() const { return FromUtf8(TempFolder::Path()); }

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring program = path;
    // Keeps the last backslash, so a file name can be appended directly: C:\\t\\a.exe gives
    // C:\\t\\.
    return program.substr(0, program.find_last_of(L'\\') + 1);
}

std::wstring LanguageFolder() {
    // Wine shows the host's file system as drive Z:.
    std::wstring folder = FromUtf8("Z:" NORIX_LANGUAGE_DIR "\\");
    for (wchar_t& c : folder)
        if (c == L'/') c = L'\\';
    return folder;
}

// `folder` must end with a backslash, because the wildcard is appended as it is. A folder that
// cannot be searched gives an empty list.
std::vector<std::wstring> NamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    framework::FindHandle find(::FindFirstFileW(Reachable(folder + L"*").c_str(), &entry));
    if (!find) return names;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (::FindNextFileW(find.Get(), &entry));
    // The search order depends on the file system; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring FromGbk(const std::string& gbk) { return framework::FromGbk(gbk); }

std::string ToGbk(const std::wstring& text) {
    std::string gbk;
    // Text without a GBK form fails the test here, but the function still returns.
    EXPECT_TRUE(framework::EncodeGbk(text, gbk)) << "no GBK form: " << text;
    return gbk;
}

std::string ToUtf8(const std::wstring& text) { return framework::ToUtf8(text); }

std::wstring FromUtf8(const std::string& utf8) { return framework::FromUtf8(utf8); }

}  // namespace norix::testing
