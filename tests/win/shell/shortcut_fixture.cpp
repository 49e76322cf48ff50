#include "shortcut_fixture.h"

#include <windows.h>

#include "setup/common/program_state.h"
#include "setup/shell/shortcut.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {

const char kBrand[] = "NxShellTest";
const char kOldTarget[] = "C:\\old place\\OLD.EXE";

namespace {

const char kTestRoot[] = "C:\\norix-shell-test\\";

void TouchFile(const std::string& path) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    ::CloseHandle(file);
}

void RemoveEntry(const std::string& path) {
    if (IsFolder(path)) {
        ::RemoveDirectoryA(path.c_str());
    } else if (IsFile(path)) {
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(path.c_str());
    }
}

}  // namespace

void ShortcutTest::SetUp() {
    char currentDir[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, currentDir);
    previousDir_ = currentDir;
    folders_ = ResolveShellFolders();
    for (const std::string* folder : {&folders_.userStartup, &folders_.commonStartup,
                                      &folders_.userDesktop, &folders_.commonDesktop,
                                      &folders_.userPrograms}) {
        ASSERT_FALSE(folder->empty()) << "a shell folder of the prefix did not resolve";
        ::CreateDirectoryA(folder->c_str(), nullptr);
    }
    Clean();
    BrandName = kBrand;
    MainExeName = "NXSHELLTEST.EXE";
    InstallDir = std::string(kTestRoot) + "install dir\\";
    scratch_ = std::string(kTestRoot) + "scratch";
    ::CreateDirectoryA(kTestRoot, nullptr);
    ASSERT_TRUE(::CreateDirectoryA(InstallDir.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryA(scratch_.c_str(), nullptr));
    TouchFile(InstallDir + MainExeName);
    TouchFile(InstallDir + "Uninstall.exe");
}

void ShortcutTest::TearDown() {
    // A test may have moved into its scratch folder, which Clean removes.
    ::SetCurrentDirectoryA(previousDir_.c_str());
    Clean();
}

void ShortcutTest::Clean() const {
    for (const std::string* folder : {&folders_.userStartup, &folders_.commonStartup,
                                      &folders_.userDesktop, &folders_.commonDesktop}) {
        RemoveEntry(BrandLink(*folder));
    }
    const std::string group = GroupFolder();
    RemoveEntry(group + "\\" + kBrand + ".lnk");
    RemoveEntry(group + "\\Uninstall " + kBrand + ".lnk");
    RemoveEntry(group);
    // Where a link path built on an unresolved folder would land (the tests
    // that look at that work on drive C:).
    const std::string rootGroup = std::string("C:\\") + kBrand;
    RemoveEntry(std::string("C:\\") + kBrand + ".lnk");
    RemoveEntry(rootGroup + "\\" + kBrand + ".lnk");
    RemoveEntry(rootGroup + "\\Uninstall " + kBrand + ".lnk");
    RemoveEntry(rootGroup);

    const std::string installDir = std::string(kTestRoot) + "install dir\\";
    RemoveEntry(installDir + "NXSHELLTEST.EXE");
    RemoveEntry(installDir + "Uninstall.exe");
    RemoveEntry(installDir);
    const std::string scratch = std::string(kTestRoot) + "scratch";
    RemoveEntry(scratch + "\\link with blanks.lnk");
    RemoveEntry(scratch);
    RemoveEntry(kTestRoot);
}

std::string ShortcutTest::BrandLink(const std::string& folder) const {
    return folder + "\\" + kBrand + ".lnk";
}

std::string ShortcutTest::GroupFolder() const { return folders_.userPrograms + "\\" + kBrand; }

std::string ShortcutTest::ProductTarget() const { return InstallDir + MainExeName; }

void ShortcutTest::PlaceOldLink(const std::string& folder) const {
    ASSERT_TRUE(CreateShortcut(kOldTarget, "", "C:\\old place\\", BrandLink(folder), "old link"));
    ASSERT_TRUE(IsFile(BrandLink(folder)));
}

}  // namespace norix::testing
