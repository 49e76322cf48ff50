/*
 * Each case writes a default.ini of exact bytes into the session's workspace, has ReadSetupProfile
 * read it, and compares the brand and executable names the session then holds. Both names are set
 * to a leftover text before the read, so an expected empty string shows that the read cleared
 * them.
 */
#include <gtest/gtest.h>

#include "setup/framework/file_utils.h"
#include "setup/install/install_session.h"
#include "setup/startup/profile_reading.h"
#include "setup/startup/startup_sequence.h"
#include "startup_fixture.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

using SetupProfileTest = StartupTest;

// The executable name is expected in upper case; the brand keeps its case but loses four trailing
// characters when it has them, so "abcd" leaves "" while "abc" stays whole.
TEST_F(SetupProfileTest, BrandAndExecutableFromTheProfile) {
    const struct {
        std::string profile;
        std::wstring brand;
        std::wstring exe;
    } cases[] = {
        {"[brimset]\r\nmain=NORIX.exe\r\n", L"NORIX", L"NORIX.EXE"},
        {"[BrimSet]\r\nMAIN = Foo.EXE \r\n", L"Foo", L"FOO.EXE"},
        {"[brimset]\r\nmain=abc\r\n", L"abc", L"ABC"},
        {"[brimset]\r\nmain=abcd\r\n", L"", L"ABCD"},
        {"[other]\r\nmain=NORIX.exe\r\n", L"", L""},
        {"[brimset]\r\nexe=NORIX.exe\r\n", L"", L""},
        // GBK 网络, 网络.EXE whatever the system's code page; Cyrillic letters stay as they are
        {"[brimset]\r\nmain=\xcd\xf8\xc2\xe7.exe\r\n", L"\u7f51\u7edc", L"\u7f51\u7edc.EXE"},
        {"[brimset]\r\nmain=\xa7\xa8\xa7\xd8.exe\r\n", L"\u0416\u0436", L"\u0416\u0436.EXE"},
    };
    // The fixture removes the workspace folder before each test, and WriteBytes creates files
    // only.
    ASSERT_TRUE(framework::CreateDir(Session().workspaceDir));
    for (const auto& c : cases) {
        WriteBytes(Session().workspaceDir + L"default.ini", c.profile);
        Session().product.brandName = Session().product.mainExeName = L"left over";
        ReadSetupProfile(Session());
        EXPECT_EQ(Session().product.brandName, c.brand) << c.profile;
        EXPECT_EQ(Session().product.mainExeName, c.exe) << c.profile;
    }
}

TEST_F(SetupProfileTest, MissingProfileLeavesBothEmpty) {
    Session().product.brandName = Session().product.mainExeName = L"left over";
    ReadSetupProfile(Session());
    EXPECT_EQ(Session().product.brandName, L"");
    EXPECT_EQ(Session().product.mainExeName, L"");
}

}  // namespace
}  // namespace norix::testing
