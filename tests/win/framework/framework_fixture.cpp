#include "framework_fixture.h"

#include "setup/framework/handles.h"
#include "setup/framework/seams.h"

namespace framework_test {
namespace {

int WINAPI RecordBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
    ShownBoxes().push_back({text ? text : "", caption ? caption : ""});
    return IDOK;
}

void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    framework::FindHandle find(::FindFirstFileA((folder + "*").c_str(), &entry));
    if (find) {
        do {
            std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(folder + name + "\\");
            } else {
                ::DeleteFileA((folder + name).c_str());
            }
        } while (::FindNextFileA(find.Get(), &entry));
    }
    find.Reset();
    ::RemoveDirectoryA(folder.c_str());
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
    RemoveTree(folder_);
    ::CreateDirectoryA("C:\\framework-tests", nullptr);
    ASSERT_TRUE(::CreateDirectoryA(folder_.c_str(), nullptr)) << folder_;
}

void FrameworkTest::TearDown() {
    RemoveTree(folder_);
    framework::ShowMessageBox = &::MessageBoxA;
}

}  // namespace framework_test
