// The progress window and the completion dialog, real but hidden, around the
// worker tests' folders: message boxes recorded and answered from a queue, the
// stand-in programs in place of bin\First.exe and the product, and the
// document type and the brand's links removed before and after each test.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "message_box_recorder.h"
#include "setup/framework/form.h"
#include "setup/shell/shell_folders.h"
#include "setup/ui/untLastChoose.h"
#include "setup/ui/untMain.h"
#include "tests/win/support/setup_names.h"
#include "worker_fixture.h"

namespace norix::testing {

class CompletionTest : public WorkerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the close handler as a close attempt does; gives the close action.
    framework::CloseAction CloseProgressWindow();

    // Whether the stand-in at that path has written its log within the time.
    bool WasStarted(const std::wstring& program, DWORD waitMs) const;
    std::wstring FirstRunProgram() const { return install_ + L"bin\\First.exe"; }
    std::wstring Product() const { return install_ + L"FOO.EXE"; }
    // The open command of the document type, empty when it is not registered.
    static std::wstring RegisteredOpenCommand();
    std::wstring DesktopLink() const;
    std::wstring GroupLink() const;

    std::unique_ptr<MessageBoxRecorder> boxes_;  // answers the questions from its queue
    std::unique_ptr<TfrmMain> form_;
    std::unique_ptr<TfrmLastChoose> dialog_;
    ShellFolders folders_;

private:
    void RemoveShellTraces() const;
};

}  // namespace norix::testing
