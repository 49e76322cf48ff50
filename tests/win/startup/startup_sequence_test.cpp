#include <gtest/gtest.h>

#include "setup/common/program_state.h"
#include "setup/framework/file_utils.h"
#include "setup/startup/startup_sequence.h"
#include "startup_fixture.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {
namespace {

using StartupSequenceTest = StartupTest;

// The test program carries no payload, so the setup stops at the marker
// check; the guard must still leave no workspace behind.
TEST_F(StartupSequenceTest, SetupWithoutPayloadEndsWithZeroAndNoWorkspace) {
    EXPECT_EQ(RunSetup(), 0);
    EXPECT_EQ(WorkspaceDir, L"C:\\~PhoneSetupTemp\\");
    ASSERT_EQ(RecordedBoxes().size(), 1u);
    EXPECT_EQ(RecordedBoxes()[0].text, L"Illegal setup program!");
    EXPECT_FALSE(framework::DirectoryExists(WorkspaceDir));
}

}  // namespace
}  // namespace norix::testing
