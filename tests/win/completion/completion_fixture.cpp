#include "completion_fixture.h"

#include "setup/common/program_state.h"
#include "setup/framework/handles.h"
#include "setup/shell/file_type.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {

void CompletionTest::SetUp() {
    WorkerTest::SetUp();
    if (HasFatalFailure()) return;
    BrandName = "Foo";
    MainExeName = "FOO.EXE";
    UpdaterPath = install_ + "update\\selfhood.exe";
    TheCompletionStage = CompletionStage::Waiting;
    boxes_ = std::make_unique<MessageBoxRecorder>();

    ASSERT_TRUE(::CreateDirectoryA((install_ + "bin").c_str(), nullptr));
    const std::string logger = ProgramFolder() + "started_logger.exe";
    ASSERT_TRUE(::CopyFileA(logger.c_str(), FirstRunProgram().c_str(), FALSE));
    ASSERT_TRUE(::CopyFileA(logger.c_str(), Product().c_str(), FALSE));
    WriteBytes(workspace_ + "NORIXSetup.nzip", "the product archive");

    folders_ = ResolveShellFolders();
    RemoveShellTraces();

    form_ = std::make_unique<TfrmMain>(nullptr);
    dialog_ = std::make_unique<TfrmLastChoose>();
    frmMain = form_.get();
    frmLastChoose = dialog_.get();
}

void CompletionTest::TearDown() {
    RemoveShellTraces();
    frmLastChoose = nullptr;
    frmMain = nullptr;
    dialog_.reset();
    form_.reset();
    boxes_.reset();
    WorkerTest::TearDown();
}

framework::CloseAction CompletionTest::CloseProgressWindow() {
    framework::CloseAction action = framework::caHide;
    form_->FormClose(*form_, action);
    return action;
}

bool CompletionTest::WasStarted(const std::string& program, DWORD waitMs) const {
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (IsFile(program + ".log")) return true;
        if (::GetTickCount() - start >= waitMs) return false;
        ::Sleep(100);
    }
}

std::string CompletionTest::RegisteredOpenCommand() {
    framework::RegistryKey key;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, "NXKfile\\shell\\open\\command", 0, KEY_READ, key.Put()) != ERROR_SUCCESS) {
        return "";
    }
    char value[1024] = {};
    DWORD size = sizeof value - 1;
    if (::RegQueryValueExA(key.Get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) !=
        ERROR_SUCCESS) {
        return "";
    }
    return value;
}

std::string CompletionTest::DesktopLink() const { return folders_.userDesktop + "\\" + BrandName + ".lnk"; }

std::string CompletionTest::GroupLink() const {
    return folders_.userPrograms + "\\" + BrandName + "\\" + BrandName + ".lnk";
}

void CompletionTest::RemoveShellTraces() const {
    RegisterFileType(".NXK", "", false, 0);
    for (const std::string* folder :
         {&folders_.userStartup, &folders_.commonStartup, &folders_.userDesktop, &folders_.commonDesktop}) {
        ::DeleteFileA((*folder + "\\Foo.lnk").c_str());
    }
    const std::string group = folders_.userPrograms + "\\Foo\\";
    ::DeleteFileA((group + "Foo.lnk").c_str());
    ::DeleteFileA((group + "Uninstall Foo.lnk").c_str());
    ::RemoveDirectoryA(group.c_str());
}

}  // namespace norix::testing
