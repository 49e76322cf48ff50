#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "setup/install/install_session.h"
#include "setup/install/install_worker.h"
#include "tests/support/hostile_names.h"
#include "tests/win/support/setup_names.h"
#include "worker_fixture.h"

namespace norix::testing {
namespace {

using Names = std::vector<std::wstring>;
using ExpandDirArchiveTest = WorkerTest;

TEST_F(ExpandDirArchiveTest, PointsEveryDefaultInfAtTheBrandsExecutable) {
    struct Brand {
        std::wstring brandName;
        std::wstring mainExeName;
        std::string written;  // GBK, as the profiles store it
    };
    const std::vector<Brand> brands = {{L"NORIX", L"NORIX.EXE", "NORIX.exe"},
                                       {L"Foo", L"FOO.EXE", "Foo.exe"},
                                       // 网络, whatever the system's code page
                                       {L"\u7f51\u7edc", L"\u7f51\u7edc.EXE", "\xcd\xf8\xc2\xe7.exe"}};
    for (const Brand& brand : brands) {
        SCOPED_TRACE(brand.written);
        Session().product.brandName = brand.brandName;
        Session().product.mainExeName = brand.mainExeName;
        const std::wstring folder = install_ + brand.brandName + L"\\";
        RemoveTree(folder);
        const std::wstring member = install_ + brand.brandName + L".dir";
        WriteBytes(member, DirArchive({{"default.inf", kProductProfile},
                                       {"skin.dir", DirArchive({{"Default.INF", kSkinProfile}})},
                                       {"default.zh.inf", kProductProfile},
                                       {"headset.inf", kProductProfile}}));

        ASSERT_TRUE(ExpandDirArchive(member, view_));

        const std::string& written = brand.written;
        EXPECT_EQ(ReadBytes(folder + L"default.inf"),
                  "[brimset]\r\nmain=" + written + "\r\nskin=default\r\n[video]\r\nsize=352\r\n");
        EXPECT_EQ(ReadBytes(folder + L"skin\\Default.INF"),
                  std::string(kSkinProfile) + "[brimset]\r\nmain=" + written + "\r\n");
        EXPECT_EQ(ReadBytes(folder + L"default.zh.inf"), kProductProfile);
        EXPECT_EQ(ReadBytes(folder + L"headset.inf"), kProductProfile);
        EXPECT_FALSE(IsFile(folder + L"skin.dir")) << "a nested member is deleted after its expansion";
        EXPECT_TRUE(IsFile(member)) << "the caller deletes the outer member";
    }
}

TEST_F(ExpandDirArchiveTest, UsesAFolderThatIsAlreadyThere) {
    ASSERT_TRUE(::CreateDirectoryW((install_ + L"bin").c_str(), nullptr));
    WriteBytes(install_ + L"bin\\First.exe", "older");
    WriteBytes(install_ + L"bin\\keep.txt", "kept");
    WriteBytes(install_ + L"bin.dir", DirArchive({{"First.exe", "newer"}}));

    ASSERT_TRUE(ExpandDirArchive(install_ + L"bin.dir", view_));

    EXPECT_EQ(ReadBytes(install_ + L"bin\\First.exe"), "newer");
    EXPECT_EQ(ReadBytes(install_ + L"bin\\keep.txt"), "kept");
    // Both files of the folder are shown, whether they came from the member or not.
    const std::vector<std::wstring> events = view_.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), L"file:" + install_ + L"bin\\keep.txt"), 1);
}

TEST_F(ExpandDirArchiveTest, MissingMemberFailsAfterCreatingTheFolder) {
    EXPECT_FALSE(ExpandDirArchive(install_ + L"absent.dir", view_));
    EXPECT_TRUE(IsFolder(install_ + L"absent"));
}

TEST_F(ExpandDirArchiveTest, FailsWhenTheFolderCannotBeMade) {
    // A file of the folder's name stands in the way.
    WriteBytes(install_ + L"bin", "a file");
    WriteBytes(install_ + L"bin.dir", DirArchive({{"a.txt", "a"}}));
    EXPECT_FALSE(ExpandDirArchive(install_ + L"bin.dir", view_));
    EXPECT_EQ(ReadBytes(install_ + L"bin"), "a file");
}

TEST_F(ExpandDirArchiveTest, RefusesAMemberWhoseFolderWouldLieOutsideItsOwnFolder) {
    const std::wstring nested = install_ + L"inner\\";
    ASSERT_TRUE(::CreateDirectoryW(nested.c_str(), nullptr));
    for (const char* stored : kEscapingDirMemberNames) {
        const std::wstring name = FromGbk(stored);
        SCOPED_TRACE(stored);
        WriteBytes(nested + name, DirArchive({{"escaped.txt", "x"}}));
        ::SetLastError(0);
        EXPECT_FALSE(ExpandDirArchive(nested + name, view_));
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
        EXPECT_FALSE(IsFile(install_ + L"escaped.txt"));
        EXPECT_FALSE(IsFile(nested + L"escaped.txt"));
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
    EXPECT_EQ(UpdaterPathIn(L"C:\\WINDOWS"), L"C:\\WINDOWS\\selfhood.exe");
    EXPECT_EQ(UpdaterPathIn(L"C:\\"), L"C:\\selfhood.exe");
}

}  // namespace
}  // namespace norix::testing
