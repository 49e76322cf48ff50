#include <gtest/gtest.h>

#include "setup/framework/file_utils.h"
#include "setup/common/clear_folder.h"
#include "startup_fixture.h"

namespace startup_test {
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

}  // namespace
}  // namespace startup_test
