#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "setup/install/compress.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

struct FolderCase {
    const char* what;
    std::string path;
    std::size_t capacity;
    bool result;
    const char* buffer;  // expected text afterwards
};

class FolderOfPathCases : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderOfPathCases, CopiesUpToTheLastBackslash) {
    const FolderCase& c = GetParam();
    char buffer[300];
    std::memset(buffer, 0, sizeof buffer);
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(FolderOfPath(c.path.c_str(), buffer, c.capacity), c.result) << c.what;
    EXPECT_STREQ(buffer, c.buffer) << c.what;
}

std::string CaseName(const ::testing::TestParamInfo<FolderCase>& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FolderOfPathCases,
    ::testing::Values(FolderCase{"file in folder", "C:\\dir\\file.txt", 260, true, "C:\\dir\\"},
                      FolderCase{"folder path", "C:\\dir\\", 260, true, "C:\\dir\\"},
                      FolderCase{"no backslash", "file.txt", 260, true, "untouched"},
                      FolderCase{"empty", "", 260, false, "untouched"},
                      FolderCase{"256 characters", "C:\\" + std::string(253, 'a'), 260, true, "C:\\"},
                      FolderCase{"257 characters", "C:\\" + std::string(254, 'a'), 260, false, "untouched"},
                      FolderCase{"folder fills the buffer", "ab\\c", 4, true, "ab\\"},
                      FolderCase{"folder one too long", "abc\\d", 4, false, "untouched"}),
    CaseName);

TEST(FolderOfPath, NullPathIsRefused) {
    char buffer[8] = "keep";
    EXPECT_FALSE(FolderOfPath(nullptr, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "keep");
}

}  // namespace
}  // namespace norix::testing
