#include <gtest/gtest.h>

#include "setup/common/program_state.h"
#include "setup/framework/file_utils.h"
#include "setup/startup/startup_sequence.h"
#include "startup_fixture.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

using SetupProfileTest = StartupTest;

TEST_F(SetupProfileTest, BrandAndExecutableFromTheProfile) {
    const struct {
        const char* profile;
        const char* brand;
        const char* exe;
    } cases[] = {
        {"[brimset]\r\nmain=NORIX.exe\r\n", "NORIX", "NORIX.EXE"},
        {"[BrimSet]\r\nMAIN = Foo.EXE \r\n", "Foo", "FOO.EXE"},
        {"[brimset]\r\nmain=abc\r\n", "abc", "ABC"},
        {"[brimset]\r\nmain=abcd\r\n", "", "ABCD"},
        {"[other]\r\nmain=NORIX.exe\r\n", "", ""},
        {"[brimset]\r\nexe=NORIX.exe\r\n", "", ""},
        {"[brimset]\r\nmain=\xcd\xf8\xc2\xe7.exe\r\n", "\xcd\xf8\xc2\xe7", "\xcd\xf8\xc2\xe7.EXE"},
    };
    ASSERT_TRUE(framework::CreateDir(WorkspaceDir));
    for (const auto& c : cases) {
        WriteBytes(WorkspaceDir + "default.ini", c.profile);
        BrandName = MainExeName = "left over";
        ReadSetupProfile();
        EXPECT_EQ(BrandName, c.brand) << c.profile;
        EXPECT_EQ(MainExeName, c.exe) << c.profile;
    }
}

TEST_F(SetupProfileTest, MissingProfileLeavesBothEmpty) {
    BrandName = MainExeName = "left over";
    ReadSetupProfile();
    EXPECT_EQ(BrandName, "");
    EXPECT_EQ(MainExeName, "");
}

}  // namespace
}  // namespace norix::testing
