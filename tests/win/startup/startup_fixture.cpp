#include "startup_fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "setup/common/message_catalogue.h"
#include "setup/common/program_state.h"
#include "setup/framework/handles.h"
#include "setup/framework/seams.h"
#include "setup/install/compress.h"
#include "setup/startup/payload_workspace.h"
#include "setup/startup/startup_sequence.h"

namespace norix::testing {
namespace {

LCID CurrentLocale = 1033;

LCID WINAPI ChosenLocale() { return CurrentLocale; }

std::string ToWindowsPath(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return "Z:" + path;
}

}  // namespace

void SetSystemLocale(LCID locale) { CurrentLocale = locale; }

std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string LanguageFolder() { return ToWindowsPath(NORIX_LANGUAGE_DIR) + "\\"; }

std::string LengthField(std::uint32_t length) {
    std::string field(4, '\0');
    for (int i = 0; i < 4; ++i) field[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return field;
}

std::string PayloadOf(const std::array<std::string, 4>& members) {
    std::string payload;
    for (int index = 3; index >= 0; --index) {
        payload += members[index];
        payload += LengthField(static_cast<std::uint32_t>(members[index].size()));
    }
    return payload + "norix";
}

void StartupTest::SetUp() {
    boxes_ = std::make_unique<MessageBoxRecorder>();
    CurrentLocale = 1033;
    framework::SystemDefaultLocale = &ChosenLocale;
    TheCompressor.reset();
    ForgetMessageCatalogue();
    WorkspaceDir = kWorkspaceFolder;
    BrandName.clear();
    MainExeName.clear();
    for (auto& length : PayloadMemberLengths) length = 0;
    RemoveTree(WorkspaceDir);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test->name();
    std::replace(name.begin(), name.end(), '/', '_');  // a parameterised test's "Name/3"
    scratch_ = std::string("C:\\startup-tests\\") + name + "\\";
    RemoveTree(scratch_);
    ::CreateDirectoryA("C:\\startup-tests", nullptr);
    ASSERT_TRUE(::CreateDirectoryA(scratch_.c_str(), nullptr)) << scratch_;
}

void StartupTest::TearDown() {
    TheCompressor.reset();
    ForgetMessageCatalogue();
    RemoveTree(kWorkspaceFolder);
    RemoveTree(scratch_);
    boxes_.reset();
    framework::SystemDefaultLocale = &::GetSystemDefaultLCID;
}

}  // namespace norix::testing
