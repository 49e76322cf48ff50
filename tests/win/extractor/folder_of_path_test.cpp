/*
 * Runs FolderOfPath over a table of paths and buffer capacities, checking both the returned result
 * and the text left in the buffer. The buffer holds a known word before each call, so a row can
 * also demand that nothing was written. CaseName turns each row's description into the name of its
 * test.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <cwchar>
#include <string>

#include "setup/install/library_binding.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

struct FolderCase {
    const char* what;
    std::wstring path;
    std::size_t capacity;  // characters
    bool result;
    const wchar_t* buffer;  // expected text afterwards
};

class FolderOfPathCases : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderOfPathCases, CopiesUpToTheLastBackslash) {
    const FolderCase& c = GetParam();
    wchar_t buffer[300];
    std::wmemset(buffer, 0, 300);
    std::wcscpy(buffer, L"untouched");
    EXPECT_EQ(FolderOfPath(c.path.c_str(), buffer, c.capacity), c.result) << c.what;
    EXPECT_EQ(std::wstring(buffer), c.buffer) << c.what;
}

// gtest allows only letters, digits and underscores here and no name twice, so descriptions must
// still differ once "no backslash" has become "no_backslash".
std::string CaseName(const ::testing::TestParamInfo<FolderCase>& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// The limits come in pairs. "C:\" plus 253 characters makes 256 and passes; 257 fails. Capacity
// includes the terminating null: "ab\" needs 4 and fits, "abc\" needs 5 and does not.
INSTANTIATE_TEST_SUITE_P(
    Table, FolderOfPathCases,
    ::testing::Values(FolderCase{"file in folder", L"C:\\dir\\file.txt", 260, true, L"C:\\dir\\"},
                      FolderCase{"folder path", L"C:\\dir\\", 260, true, L"C:\\dir\\"},
                      FolderCase{"no backslash", L"file.txt", 260, true, L"untouched"},
                      FolderCase{"empty", L"", 260, false, L"untouched"},
                      FolderCase{"256 characters", L"C:\\" + std::wstring(253, L'a'), 260, true, L"C:\\"},
                      FolderCase{"257 characters", L"C:\\" + std::wstring(254, L'a'), 260, false, L"untouched"},
                      FolderCase{"folder fills the buffer", L"ab\\c", 4, true, L"ab\\"},
                      FolderCase{"folder one too long", L"abc\\d", 4, false, L"untouched"},
                      // Characters, not bytes: 乗 is 81 5C in GBK, whose second byte is a backslash.
                      FolderCase{"Chinese folder", L"C:\\\u7f51\u4e57\\\u8bda.txt", 260, true, L"C:\\\u7f51\u4e57\\"}),
    CaseName);

TEST(FolderOfPath, NullPathIsRefused) {
    wchar_t buffer[8] = L"keep";
    EXPECT_FALSE(FolderOfPath(nullptr, buffer, 8));
    EXPECT_EQ(std::wstring(buffer), L"keep");
}

}  // namespace
}  // namespace norix::testing
