#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "framework_fixture.h"
#include "setup/framework/file_utils.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

using namespace framework;
using FileUtilsTest = FrameworkTest;

// Sets the last-write time of `path` to the local date given.
void SetLastWrite(const std::string& path, WORD year, WORD month, WORD day) {
    SYSTEMTIME local{};
    local.wYear = year;
    local.wMonth = month;
    local.wDay = day;
    local.wHour = 12;
    FILETIME localTime, utc;
    ASSERT_TRUE(::SystemTimeToFileTime(&local, &localTime));
    ASSERT_TRUE(::LocalFileTimeToFileTime(&localTime, &utc));
    HANDLE file = ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &utc));
    ::CloseHandle(file);
}

TEST_F(FileUtilsTest, FileTestCountsOnlyFilesWithADosTime) {
    const struct { WORD year; bool counts; } cases[] = {
        {1970, false}, {1979, false}, {1980, true}, {2024, true}, {2107, true}, {2108, false}, {2110, false}};
    std::string path = Path("dated.txt");
    std::ofstream(path) << "x";
    for (const auto& c : cases) {
        SetLastWrite(path, c.year, 6, 15);
        EXPECT_EQ(framework::FileExists(path), c.counts) << c.year;
    }
}

TEST_F(FileUtilsTest, FileAndFolderTests) {
    std::ofstream(Path("file.txt")) << "x";
    ASSERT_TRUE(CreateDir(Path("folder")));
    const struct { std::string path; bool file, folder; } cases[] = {
        {Path("file.txt"), true, false},
        {Path("folder"), false, true},
        {Path("folder\\"), false, true},
        {Path("missing"), false, false},
        {Path("*.txt"), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(framework::FileExists(c.path), c.file) << c.path;
        EXPECT_EQ(DirectoryExists(c.path), c.folder) << c.path;
    }
}

TEST_F(FileUtilsTest, CreateDirMakesOneLevelOnly) {
    EXPECT_TRUE(CreateDir(Path("one")));
    EXPECT_FALSE(CreateDir(Path("one")));  // already there
    EXPECT_FALSE(CreateDir(Path("two\\three")));
    EXPECT_FALSE(DirectoryExists(Path("two")));
}

TEST_F(FileUtilsTest, RenameAndDelete) {
    std::ofstream(Path("NORIX.EXE")) << "x";
    std::ofstream(Path("taken")) << "y";
    EXPECT_TRUE(RenameFile(Path("NORIX.EXE"), Path("FOO.EXE")));
    EXPECT_FALSE(framework::FileExists(Path("NORIX.EXE")));
    EXPECT_TRUE(framework::FileExists(Path("FOO.EXE")));
    EXPECT_FALSE(RenameFile(Path("FOO.EXE"), Path("taken")));  // an existing target is not replaced
    EXPECT_FALSE(RenameFile(Path("missing"), Path("other")));
    EXPECT_TRUE(DeleteFileAt(Path("FOO.EXE")));
    EXPECT_FALSE(DeleteFileAt(Path("FOO.EXE")));
}

TEST_F(FileUtilsTest, ModuleFileNameIsTheRunningProgram) {
    std::string name = ModuleFileName();
    ASSERT_GT(name.size(), 4u);
    EXPECT_EQ(name.substr(name.size() - 19), "\\framework_test.exe");
    EXPECT_TRUE(framework::FileExists(name));
}

}  // namespace
}  // namespace norix::testing
