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
    std::string folder = Scratch("work\\");
    ASSERT_TRUE(framework::CreateDir(folder));
    for (const char* name : {"a.txt", "b.dll", "c"}) WriteBytes(folder + name, name);
    ClearFolder(folder);
    EXPECT_FALSE(framework::DirectoryExists(folder));
}

TEST_F(ClearFolderTest, LeavesSubFoldersAndSoTheFolder) {
    std::string folder = Scratch("work\\");
    ASSERT_TRUE(framework::CreateDir(folder));
    ASSERT_TRUE(framework::CreateDir(folder + "sub"));
    WriteBytes(folder + "a.txt", "a");
    WriteBytes(folder + "sub\\inner.txt", "inner");
    ClearFolder(folder);
    EXPECT_FALSE(framework::FileExists(folder + "a.txt"));
    EXPECT_TRUE(framework::FileExists(folder + "sub\\inner.txt"));
    EXPECT_TRUE(framework::DirectoryExists(folder));
}

TEST_F(ClearFolderTest, MissingFolderIsNoFailure) {
    ClearFolder(Scratch("never-made\\"));
    EXPECT_FALSE(framework::DirectoryExists(Scratch("never-made\\")));
}

TEST_F(ClearFolderTest, LinkIsNeverEntered) {
    if (!HostReachable()) GTEST_SKIP() << "host links are made through Wine";
    std::string target = Scratch("target\\");
    ASSERT_TRUE(framework::CreateDir(target));
    WriteBytes(target + "kept.txt", "kept");
    std::string link = Scratch("link");
    ASSERT_TRUE(MakeHostLink(link, target));
    ClearFolder(link + "\\");
    EXPECT_EQ(ReadBytes(target + "kept.txt"), "kept");
    EXPECT_TRUE(RemoveHostLink(link));
}

}  // namespace
}  // namespace norix::testing
