/*
 * Exercises the file helpers against real files and folders made through the fixture's Path. The
 * tests cover which paths count as a file or a folder, what creating, renaming and deleting
 * refuse, and the running program's own path. SetLastWrite prepares the dates for the test that
 * ties a file's existence to its last-write year.
 */
#include <windows.h>

#include <gtest/gtest.h>


#include "framework_fixture.h"
#include "setup/framework/file_utils.h"
#include "test_files.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

using namespace framework;
using FileUtilsTest = FrameworkTest;

// Sets the last-write time of `path` to the local date given.
void SetLastWrite(const std::wstring& path, WORD year, WORD month, WORD day) {
    SYSTEMTIME local{};
    local.wYear = year;
    local.wMonth = month;
    local.wDay = day;
    // Noon in mid-month stays clear of day and year edges, so an hour's daylight-saving difference
    // in the conversion to UTC cannot move the file into another year.
    local.wHour = 12;
    FILETIME localTime, utc;
    ASSERT_TRUE(::SystemTimeToFileTime(&local, &localTime));
    ASSERT_TRUE(::LocalFileTimeToFileTime(&localTime, &utc));
    // Changing times needs only the right to write attributes. A failed ASSERT here leaves this
    // helper but not the calling test, which goes on with the old date.
    HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &utc));
    ::CloseHandle(file);
}

TEST_F(FileUtilsTest, FileTestCountsOnlyFilesWithADosTime) {
    // A DOS date stores the year as seven bits counted from 1980, so it reaches 1980 + 127 = 2107.
    // The rows on both sides of each end pin that range.
    const struct { WORD year; bool counts; } cases[] = {
        {1970, false}, {1979, false}, {1980, true}, {2024, true}, {2107, true}, {2108, false}, {2110, false}};
    std::wstring path = Path(L"dated.txt");
    WriteBytes(path, "x");
    for (const auto& c : cases) {
        SetLastWrite(path, c.year, 6, 15);
        EXPECT_EQ(framework::FileExists(path), c.counts) << c.year;
    }
}

TEST_F(FileUtilsTest, FileAndFolderTests) {
    WriteBytes(Path(L"file.txt"), "x");
    ASSERT_TRUE(CreateDir(Path(L"folder")));
    WriteBytes(Path(L"\u7f51\u7edc\u7535\u8bdd.txt"), "x");
    ASSERT_TRUE(CreateDir(Path(L"\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b")));
    // The pattern "*.txt" would match two files made above, yet must count as neither file nor
    // folder: wildcards are not expanded. A trailing backslash does not stop a folder from being
    // found.
    const struct { std::wstring path; bool file, folder; } cases[] = {
        {Path(L"file.txt"), true, false},
        {Path(L"folder"), false, true},
        {Path(L"folder\\"), false, true},
        {Path(L"missing"), false, false},
        {Path(L"*.txt"), false, false},
        {Path(L"\u7f51\u7edc\u7535\u8bdd.txt"), true, false},
        {Path(L"\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b"), false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(framework::FileExists(c.path), c.file) << c.path;
        EXPECT_EQ(DirectoryExists(c.path), c.folder) << c.path;
    }
}

TEST_F(FileUtilsTest, CreateDirMakesOneLevelOnly) {
    EXPECT_TRUE(CreateDir(Path(L"one")));
    EXPECT_FALSE(CreateDir(Path(L"one")));  // already there
    EXPECT_FALSE(CreateDir(Path(L"two\\three")));
    EXPECT_FALSE(DirectoryExists(Path(L"two")));
}

TEST_F(FileUtilsTest, RenameAndDelete) {
    WriteBytes(Path(L"NORIX.EXE"), "x");
    WriteBytes(Path(L"taken"), "y");
    EXPECT_TRUE(RenameFile(Path(L"NORIX.EXE"), Path(L"FOO.EXE")));
    EXPECT_FALSE(framework::FileExists(Path(L"NORIX.EXE")));
    EXPECT_TRUE(framework::FileExists(Path(L"FOO.EXE")));
    EXPECT_FALSE(RenameFile(Path(L"FOO.EXE"), Path(L"taken")));  // an existing target is not replaced
    EXPECT_FALSE(RenameFile(Path(L"missing"), Path(L"other")));
    // Succeeds only if the refused rename above left FOO.EXE in place; the second delete then
    // finds nothing and must report failure.
    EXPECT_TRUE(DeleteFileAt(Path(L"FOO.EXE")));
    EXPECT_FALSE(DeleteFileAt(Path(L"FOO.EXE")));
}

TEST_F(FileUtilsTest, ModuleFileNameIsTheRunningProgram) {
    std::wstring name = ModuleFileName();
    ASSERT_GT(name.size(), 4u);
    // 19 is the length of the expected ending: the backslash and the 18 characters of
    // framework_test.exe. The test therefore depends on the program keeping that file name.
    EXPECT_EQ(name.substr(name.size() - 19), L"\\framework_test.exe");
    EXPECT_TRUE(framework::FileExists(name));
}

}  // namespace
}  // namespace norix::testing
