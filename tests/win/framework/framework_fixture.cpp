#include "framework_fixture.h"

#include "setup/framework/handles.h"
#include "setup/framework/seams.h"
#include "test_files.h"

namespace norix::testing {

bool HaveDisplay() {
    char display[256] = {};
    return ::GetEnvironmentVariableA("DISPLAY", display, sizeof display) > 0;
}

void FrameworkTest::SetUp() {
    boxes_ = std::make_unique<MessageBoxRecorder>();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::string("C:\\framework-tests\\") + test->name() + "\\";
    RemoveTree(folder_);
    ::CreateDirectoryA("C:\\framework-tests", nullptr);
    ASSERT_TRUE(::CreateDirectoryA(folder_.c_str(), nullptr)) << folder_;
}

void FrameworkTest::TearDown() {
    RemoveTree(folder_);
    boxes_.reset();
}

}  // namespace norix::testing
