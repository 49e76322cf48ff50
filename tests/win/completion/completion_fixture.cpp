/*
 * Sets up the session, the files and the hidden windows that closing the progress window works on,
 * and takes them down again. SetUp builds on the worker fixture's folders, removes leftovers in
 * the shell, then creates both windows and publishes them through the global pointers. Tests call
 * the close handler through CloseProgressWindow and afterwards look for its effects in logs, the
 * registry and links.
 */
#include "completion_fixture.h"

#include "setup/framework/handles.h"
#include "setup/install/install_session.h"
#include "setup/shell/file_type.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {

void CompletionTest::SetUp() {
    WorkerTest::SetUp();
    // A fatal failure in the base only returns from the base's SetUp; without this check the rest
    // would run on folders that may not exist.
    if (HasFatalFailure()) return;
    Session().product.brandName = L"Foo";
    Session().product.mainExeName = L"FOO.EXE";
    Session().worker.updaterPath = install_ + L"update\\selfhood.exe";
    // The stage is global and outlives a test. A sequence finished in an earlier test would
    // otherwise have the handler turn away the closes of this one.
    TheCompletionStage = CompletionStage::Waiting;
    // A value the close handler never sets: each test sees what it set.
    Session().outcome = ExitCode::BadCommandLine;
    boxes_ = std::make_unique<MessageBoxRecorder>();

    ASSERT_TRUE(::CreateDirectoryW((install_ + L"bin").c_str(), nullptr));
    const std::wstring logger = ProgramFolder() + L"started_logger.exe";
    // Both programs are copies of one logger, told apart by the log that WasStarted looks for
    // beside each path.
    ASSERT_TRUE(::CopyFileW(logger.c_str(), FirstRunProgram().c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW(logger.c_str(), Product().c_str(), FALSE));
    WriteBytes(workspace_ + L"NORIXSetup.nzip", "the product archive");

    folders_ = ResolveShellFolders();
    // Needs the folders resolved just before. Links left by an interrupted run would satisfy
    // checks that expect new ones.
    RemoveShellTraces();

    form_ = std::make_unique<TfrmMain>(nullptr);
    dialog_ = std::make_unique<TfrmLastChoose>();
    frmMain = form_.get();
    frmLastChoose = dialog_.get();
}

void CompletionTest::TearDown() {
    RemoveShellTraces();
    // The globals are cleared first so that they never point to a destroyed window.
    frmLastChoose = nullptr;
    frmMain = nullptr;
    dialog_.reset();
    form_.reset();
    boxes_.reset();
    WorkerTest::TearDown();
}

framework::CloseAction CompletionTest::CloseProgressWindow() {
    framework::CloseAction action = framework::caHide;
    // Starts as caHide, so caNone can only come from the handler.
    form_->FormClose(*form_, action);
    return action;
}

bool CompletionTest::WasStarted(const std::wstring& program, DWORD waitMs) const {
    const DWORD start = ::GetTickCount();
    for (;;) {
        // Looks before checking the time, so a wait of 0 still looks once. A negative answer costs
        // the full wait.
        if (IsFile(program + L".log")) return true;
        if (::GetTickCount() - start >= waitMs) return false;
        ::Sleep(100);
    }
}

std::wstring CompletionTest::RegisteredOpenCommand() {
    framework::RegistryKey key;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, L"NXKfile\\shell\\open\\command", 0, KEY_READ, key.Put()) != ERROR_SUCCESS) {
        return L"";
    }
    wchar_t value[1024] = {};
    // Holds back one character: of 2048 bytes at most 2046 are filled, so the zeroed last one ends
    // the text even if the registry holds it without a terminator.
    DWORD size = sizeof value - sizeof value[0];
    if (::RegQueryValueExW(key.Get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) !=
        ERROR_SUCCESS) {
        return L"";
    }
    return value;
}

std::wstring CompletionTest::DesktopLink() const {
    return folders_.userDesktop + L"\\" + Session().product.brandName + L".lnk";
}

std::wstring CompletionTest::GroupLink() const {
    return folders_.userPrograms + L"\\" + Session().product.brandName + L"\\" + Session().product.brandName + L".lnk";
}

// The link names are spelled out, so they must match the brand name that SetUp gives. Results are
// ignored, as there is often nothing to remove.
void CompletionTest::RemoveShellTraces() const {
    RegisterFileType(L".NXK", L"", false, 0);
    for (const std::wstring* folder :
         {&folders_.userStartup, &folders_.commonStartup, &folders_.userDesktop, &folders_.commonDesktop}) {
        ::DeleteFileW((*folder + L"\\Foo.lnk").c_str());
    }
    // The links go before their folder, since RemoveDirectoryW takes only an empty one.
    const std::wstring group = folders_.userPrograms + L"\\Foo\\";
    ::DeleteFileW((group + L"Foo.lnk").c_str());
    ::DeleteFileW((group + L"Uninstall Foo.lnk").c_str());
    ::RemoveDirectoryW(group.c_str());
}

}  // namespace norix::testing
