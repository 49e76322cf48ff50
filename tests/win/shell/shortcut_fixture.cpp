#include "shortcut_fixture.h"

#include <windows.h>

#include "setup/shell/shortcut.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {

const wchar_t kBrand[] = L"NxShellTest";
const wchar_t kOldTarget[] = L"C:\\old place\\OLD.EXE";

namespace {

const wchar_t kTestRoot[] = L"C:\\norix-shell-test\\";

void TouchFile(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    ::CloseHandle(file);
}

void RemoveEntry(const std::wstring& path) {
    if (IsFolder(path)) {
        ::RemoveDirectoryW(path.c_str());
    } else if (IsFile(path)) {
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path.c_str());
    }
}

}  // namespace

void ShortcutTest::SetUp() {
    wchar_t currentDir[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, currentDir);
    previousDir_ = currentDir;
    folders_ = ResolveShellFolders();
    for (const std::wstring* folder : {&folders_.userStartup, &folders_.commonStartup,
                                      &folders_.userDesktop, &folders_.commonDesktop,
                                      &folders_.userPrograms}) {
        ASSERT_FALSE(folder->empty()) << "a shell folder of the prefix did not resolve";
        ::CreateDirectoryW(folder->c_str(), nullptr);
    }
    Clean();
    place_.brandName = kBrand;
    place_.mainExeName = L"NXSHELLTEST.EXE";
    place_.installDir = std::wstring(kTestRoot) + L"install dir\\";
    scratch_ = std::wstring(kTestRoot) + L"scratch";
    ::CreateDirectoryW(kTestRoot, nullptr);
    ASSERT_TRUE(::CreateDirectoryW(place_.installDir.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(scratch_.c_str(), nullptr));
    TouchFile(place_.installDir + place_.mainExeName);
    TouchFile(place_.installDir + L"Uninstall.exe");
}

void ShortcutTest::TearDown() {
    // A test may have moved into its scratch folder, which Clean removes.
    ::SetCurrentDirectoryW(previousDir_.c_str());
    Clean();
}

void ShortcutTest::Clean() const {
    for (const std::wstring* folder : {&folders_.userStartup, &folders_.commonStartup,
                                      &folders_.userDesktop, &folders_.commonDesktop}) {
        RemoveEntry(BrandLink(*folder));
    }
    const std::wstring group = GroupFolder();
    RemoveEntry(group + L"\\" + kBrand + L".lnk");
    RemoveEntry(group + L"\\Uninstall " + kBrand + L".lnk");
    RemoveEntry(group);
    // Where a link path built on an unresolved folder would land (the tests
    // that look at that work on drive C:).
    const std::wstring rootGroup = std::wstring(L"C:\\") + kBrand;
    RemoveEntry(std::wstring(L"C:\\") + kBrand + L".lnk");
    RemoveEntry(rootGroup + L"\\" + kBrand + L".lnk");
    RemoveEntry(rootGroup + L"\\Uninstall " + kBrand + L".lnk");
    RemoveEntry(rootGroup);

    const std::wstring installDir = std::wstring(kTestRoot) + L"install dir\\";
    RemoveEntry(installDir + L"NXSHELLTEST.EXE");
    RemoveEntry(installDir + L"Uninstall.exe");
    RemoveEntry(installDir);
    const std::wstring scratch = std::wstring(kTestRoot) + L"scratch";
    RemoveEntry(scratch + L"\\link with blanks.lnk");
    RemoveEntry(scratch);
    RemoveEntry(kTestRoot);
}

std::wstring ShortcutTest::BrandLink(const std::wstring& folder) const {
    return folder + L"\\" + kBrand + L".lnk";
}

std::wstring ShortcutTest::GroupFolder() const { return folders_.userPrograms + L"\\" + kBrand; }

std::wstring ShortcutTest::ProductTarget() const { return place_.installDir + place_.mainExeName; }

void ShortcutTest::PlaceOldLink(const std::wstring& folder) const {
    ASSERT_TRUE(CreateShortcut(kOldTarget, L"", L"C:\\old place\\", BrandLink(folder), L"old link"));
    ASSERT_TRUE(IsFile(BrandLink(folder)));
}

}  // namespace norix::testing
