#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "setup/common/program_state.h"
#include "setup/install/install_worker.h"
#include "tests/support/hostile_names.h"
#include "tests/win/support/setup_names.h"
#include "worker_fixture.h"

namespace norix::testing {
namespace {

using Names = std::vector<std::string>;
using ExpandDirArchiveTest = WorkerTest;

TEST_F(ExpandDirArchiveTest, PointsEveryDefaultInfAtTheBrandsExecutable) {
    struct Brand {
        const char* brandName;
        const char* mainExeName;
        const char* written;
    };
    const std::vector<Brand> brands = {{"NORIX", "NORIX.EXE", "NORIX.exe"}, {"Foo", "FOO.EXE", "Foo.exe"}};
    for (const Brand& brand : brands) {
        SCOPED_TRACE(brand.brandName);
        BrandName = brand.brandName;
        MainExeName = brand.mainExeName;
        const std::string folder = install_ + brand.brandName + "\\";
        RemoveTree(folder);
        const std::string member = install_ + brand.brandName + ".dir";
        WriteBytes(member, DirArchive({{"default.inf", kProductProfile},
                                       {"skin.dir", DirArchive({{"Default.INF", kSkinProfile}})},
                                       {"default.zh.inf", kProductProfile},
                                       {"headset.inf", kProductProfile}}));

        ASSERT_TRUE(ExpandDirArchive(member, view_));

        const std::string written = brand.written;
        EXPECT_EQ(ReadBytes(folder + "default.inf"),
                  "[brimset]\r\nmain=" + written + "\r\nskin=default\r\n[video]\r\nsize=352\r\n");
        EXPECT_EQ(ReadBytes(folder + "skin\\Default.INF"),
                  std::string(kSkinProfile) + "[brimset]\r\nmain=" + written + "\r\n");
        EXPECT_EQ(ReadBytes(folder + "default.zh.inf"), kProductProfile);
        EXPECT_EQ(ReadBytes(folder + "headset.inf"), kProductProfile);
        EXPECT_FALSE(IsFile(folder + "skin.dir")) << "a nested member is deleted after its expansion";
        EXPECT_TRUE(IsFile(member)) << "the caller deletes the outer member";
    }
}

TEST_F(ExpandDirArchiveTest, UsesAFolderThatIsAlreadyThere) {
    ASSERT_TRUE(::CreateDirectoryA((install_ + "bin").c_str(), nullptr));
    WriteBytes(install_ + "bin\\First.exe", "older");
    WriteBytes(install_ + "bin\\keep.txt", "kept");
    WriteBytes(install_ + "bin.dir", DirArchive({{"First.exe", "newer"}}));

    ASSERT_TRUE(ExpandDirArchive(install_ + "bin.dir", view_));

    EXPECT_EQ(ReadBytes(install_ + "bin\\First.exe"), "newer");
    EXPECT_EQ(ReadBytes(install_ + "bin\\keep.txt"), "kept");
    // Both files of the folder are shown, whether they came from the member or not.
    const std::vector<std::string> events = view_.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "file:" + install_ + "bin\\keep.txt"), 1);
}

TEST_F(ExpandDirArchiveTest, MissingMemberFailsAfterCreatingTheFolder) {
    EXPECT_FALSE(ExpandDirArchive(install_ + "absent.dir", view_));
    EXPECT_TRUE(IsFolder(install_ + "absent"));
}

TEST_F(ExpandDirArchiveTest, FailsWhenTheFolderCannotBeMade) {
    // A file of the folder's name stands in the way.
    WriteBytes(install_ + "bin", "a file");
    WriteBytes(install_ + "bin.dir", DirArchive({{"a.txt", "a"}}));
    EXPECT_FALSE(ExpandDirArchive(install_ + "bin.dir", view_));
    EXPECT_EQ(ReadBytes(install_ + "bin"), "a file");
}

TEST_F(ExpandDirArchiveTest, RefusesAMemberWhoseFolderWouldLieOutsideItsOwnFolder) {
    const std::string nested = install_ + "inner\\";
    ASSERT_TRUE(::CreateDirectoryA(nested.c_str(), nullptr));
    for (const char* name : kEscapingDirMemberNames) {
        SCOPED_TRACE(name);
        WriteBytes(nested + name, DirArchive({{"escaped.txt", "x"}}));
        ::SetLastError(0);
        EXPECT_FALSE(ExpandDirArchive(nested + name, view_));
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
        EXPECT_FALSE(IsFile(install_ + "escaped.txt"));
        EXPECT_FALSE(IsFile(nested + "escaped.txt"));
    }
}

TEST(SecondPassPosition, IsOneHundredPlusTheWholePartOfTheShareBefore) {
    struct Case {
        std::size_t index, count;
        int position;
    };
    const std::vector<Case> cases = {{0, 7, 100}, {1, 7, 114}, {3, 7, 142}, {4, 7, 157}, {6, 7, 185},
                                     {0, 3, 100}, {1, 3, 133}, {2, 3, 166}, {0, 1, 100}};
    for (const Case& c : cases) EXPECT_EQ(SecondPassPosition(c.index, c.count), c.position) << c.index << "/" << c.count;
}

TEST(UpdaterPathIn, PutsOneBackslashBetweenFolderAndName) {
    EXPECT_EQ(UpdaterPathIn("C:\\WINDOWS"), "C:\\WINDOWS\\selfhood.exe");
    EXPECT_EQ(UpdaterPathIn("C:\\"), "C:\\selfhood.exe");
}

}  // namespace
}  // namespace norix::testing
