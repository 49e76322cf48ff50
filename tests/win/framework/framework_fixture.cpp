#include "framework_fixture.h"

#include "setup/framework/handles.h"
#include "setup/framework/seams.h"
#include "test_files.h"

namespace framework_test {
namespace {

int WINAPI RecordBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
    ShownBoxes().push_back({text ? text : "", caption ? caption : ""});
    return IDOK;
}

}  // namespace

std::vector<ShownBox>& ShownBoxes() {
    static std::vector<ShownBox> boxes;
    return boxes;
}

bool HaveDisplay() {
    char display[256] = {};
    return ::GetEnvironmentVariableA("DISPLAY", display, sizeof display) > 0;
}

void FrameworkTest::SetUp() {
    ShownBoxes().clear();
    framework::ShowMessageBox = &RecordBox;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::string("C:\\framework-tests\\") + test->name() + "\\";
    test_files::RemoveTree(folder_);
    ::CreateDirectoryA("C:\\framework-tests", nullptr);
    ASSERT_TRUE(::CreateDirectoryA(folder_.c_str(), nullptr)) << folder_;
}

void FrameworkTest::TearDown() {
    test_files::RemoveTree(folder_);
    framework::ShowMessageBox = &::MessageBoxA;
}

}  // namespace framework_test
