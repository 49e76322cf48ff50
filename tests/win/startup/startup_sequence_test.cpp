#include <gtest/gtest.h>

#include "setup/framework/file_utils.h"
#include "setup/framework/handles.h"
#include "setup/startup/single_copy.h"
#include "setup/startup/startup_sequence.h"
#include "startup_fixture.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

using StartupSequenceTest = StartupTest;

// The test program carries no payload, so the setup stops at the marker
// check (a damaged setup, exit code 2); the session must still leave no
// workspace behind.
TEST_F(StartupSequenceTest, SetupWithoutPayloadEndsWithTwoAndNoWorkspace) {
    EXPECT_EQ(RunSetup(L"NORIXInstall.exe"), 2);
    ASSERT_EQ(RecordedBoxes().size(), 1u);
    EXPECT_EQ(RecordedBoxes()[0].text, L"Illegal setup program!");
    EXPECT_FALSE(framework::DirectoryExists(kWorkspaceFolder)) << "the run's session released it";
}

// Another copy holds the mutex and uses the workspace: this copy says so in
// the system's language and leaves the workspace as it is.
TEST_F(StartupSequenceTest, SecondCopyEndsWithSixAndLeavesTheWorkspaceAlone) {
    const struct {
        LCID locale;
        const wchar_t* caption;
        const wchar_t* text;
    } cases[] = {
        {1033, L"Error",
         L"Another copy of the setup is already running. Please wait until it has finished, then try again."},
        {2052, L"\u9519\u8bef\u63d0\u793a",
         L"\u53e6\u4e00\u4e2a\u5b89\u88c5\u7a0b\u5e8f\u6b63\u5728\u8fd0\u884c\uff0c\u8bf7\u7b49\u5b83\u7ed3\u675f"
         L"\u540e\u518d\u8fd0\u884c\u672c\u7a0b\u5e8f!"},
    };
    const framework::KernelHandle first(::CreateMutexW(nullptr, FALSE, kSingleCopyMutexName));
    ASSERT_TRUE(first.Valid());
    ASSERT_TRUE(::CreateDirectoryW(L"C:\\~PhoneSetupTemp", nullptr));
    const std::wstring inUse = L"C:\\~PhoneSetupTemp\\Language.nzip";
    WriteBytes(inUse, "the first copy's");
    for (const auto& c : cases) {
        SetSystemLocale(c.locale);
        RecordedBoxes().clear();
        EXPECT_EQ(RunSetup(L"NORIXInstall.exe"), 6);
        ASSERT_EQ(RecordedBoxes().size(), 1u);
        EXPECT_EQ(RecordedBoxes()[0].caption, c.caption);
        EXPECT_EQ(RecordedBoxes()[0].text, c.text);
        EXPECT_EQ(RecordedBoxes()[0].type, static_cast<UINT>(MB_OK));
        EXPECT_TRUE(framework::FileExists(inUse));
    }
}

}  // namespace
}  // namespace norix::testing
