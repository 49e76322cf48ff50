#include <gtest/gtest.h>

#include "host_files.h"
#include "setup/common/clear_folder.h"
#include "setup/framework/file_utils.h"
#include "startup_fixture.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

using ClearFolderTest = StartupTest;

TEST_F(ClearFolderTest, DeletesTheFilesAndRemovesTheEmptiedFolder) {
    std::wstring folder = Scratch(L"work\\");
    ASSERT_TRUE(framework::CreateDir(folder));
    for (const char* name : {"a.txt", "b.dll", "c"}) WriteBytes(folder + FromUtf8(name), name);
    ClearFolder(folder);
    EXPECT_FALSE(framework::DirectoryExists(folder));
}

TEST_F(ClearFolderTest, LeavesSubFoldersAndSoTheFolder) {
    std::wstring folder = Scratch(L"work\\");
    ASSERT_TRUE(framework::CreateDir(folder));
    ASSERT_TRUE(framework::CreateDir(folder + L"sub"));
    WriteBytes(folder + L"a.txt", "a");
    WriteBytes(folder + L"sub\\inner.txt", "inner");
    ClearFolder(folder);
    EXPECT_FALSE(framework::FileExists(folder + L"a.txt"));
    EXPECT_TRUE(framework::FileExists(folder + L"sub\\inner.txt"));
    EXPECT_TRUE(framework::DirectoryExists(folder));
}

// A journal that could not put everything back stays for the next run.
TEST_F(ClearFolderTest, KeepsTheFileItIsToldToAndSoTheFolder) {
    std::wstring folder = Scratch(L"work\\");
    ASSERT_TRUE(framework::CreateDir(folder));
    WriteBytes(folder + L"a.txt", "a");
    WriteBytes(folder + L"Install.Journal", "kept");
    ClearFolder(folder, L"install.journal");
    EXPECT_FALSE(framework::FileExists(folder + L"a.txt"));
    EXPECT_EQ(ReadBytes(folder + L"Install.Journal"), "kept");
}

TEST_F(ClearFolderTest, MissingFolderIsNoFailure) {
    ClearFolder(Scratch(L"never-made\\"));
    EXPECT_FALSE(framework::DirectoryExists(Scratch(L"never-made\\")));
}

TEST_F(ClearFolderTest, LinkIsNeverEntered) {
    if (!HostReachable()) GTEST_SKIP() << "host links are made through Wine";
    std::wstring target = Scratch(L"target\\");
    ASSERT_TRUE(framework::CreateDir(target));
    WriteBytes(target + L"kept.txt", "kept");
    std::wstring link = Scratch(L"link");
    ASSERT_TRUE(MakeHostLink(link, target));
    ClearFolder(link + L"\\");
    EXPECT_EQ(ReadBytes(target + L"kept.txt"), "kept");
    EXPECT_TRUE(RemoveHostLink(link));
}

}  // namespace
}  // namespace norix::testing
