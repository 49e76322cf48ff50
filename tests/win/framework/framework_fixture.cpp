/*
 * Gives each framework test a fresh message box recorder and a checked scratch folder, and tells
 * from the environment whether windows can be shown.
 */
#include "framework_fixture.h"

#include "setup/framework/handles.h"
#include "setup/framework/seams.h"
#include "test_files.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {

bool HaveDisplay() {
    char display[256] = {};
    // Zero stands for an unset variable and for an empty one, so both count as no display.
    return ::GetEnvironmentVariableA("DISPLAY", display, sizeof display) > 0;
}

void FrameworkTest::SetUp() {
    boxes_ = std::make_unique<MessageBoxRecorder>();
    ASSERT_TRUE(IsFolder(folder_.Path())) << folder_.Path();
}

void FrameworkTest::TearDown() { boxes_.reset(); }

}  // namespace norix::testing
