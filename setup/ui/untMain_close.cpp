// The progress window's close handler: the end of the setup.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "setup/common/install_log.h"
#include "setup/common/message_catalogue.h"
#include "setup/common/program_state.h"
#include "setup/framework/application.h"
#include "setup/framework/seams.h"
#include "setup/install/compress.h"
#include "setup/install/install_worker.h"
#include "setup/install/worker_stop.h"
#include "setup/shell/brand_shortcuts.h"
#include "setup/shell/file_type.h"
#include "setup/shell/installed_programs.h"
#include "setup/ui/branded_text.h"
#include "setup/ui/untLastChoose.h"
#include "setup/ui/untMain.h"

namespace norix::setup {

namespace {

const wchar_t kFirstRunProgram[] = L"bin\\First.exe";
const wchar_t kDocumentExtension[] = L".NXK";
const DWORD kAfterFirstRunPause = 1000;
const DWORD kShortcutPollInterval = 100;
const DWORD kShortcutWaitLimit = 10000;

// What the sequence still shows once the language file has gone with the workspace.
struct KeptTexts {
    std::wstring errorCaption;
    std::wstring dialogCaption;
    std::wstring dialogText;
    std::wstring checkBoxText;
    std::wstring buttonText;
};

KeptTexts FetchTexts() {
    KeptTexts texts;
    texts.errorCaption = GetMessageText(Messages, MessageId::ErrorCaption);
    texts.dialogCaption = GetMessageText(Messages, MessageId::FollowUpCaption);
    texts.dialogText = BrandedMessage(MessageId::Installed);
    texts.checkBoxText = BrandedMessage(MessageId::RunProductNow);
    texts.buttonText = GetMessageText(Messages, MessageId::FollowUpOk);
    return texts;
}

void Open(const std::wstring& program) {
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", program.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute answers above 32 when the program started.
    if (result > 32) {
        LogLine({L"started: ", program});
    } else {
        LogFailure({L"start ", program}, ::GetLastError());
    }
}

// The shell writes the brand's links some time after the product's first
// run asked for them; they are refreshed once they exist, or after ten seconds.
void WaitForShortcut() {
    for (DWORD elapsed = 0; elapsed < kShortcutWaitLimit; elapsed += kShortcutPollInterval) {
        if (AnyShortcutExists()) return;
        ::Sleep(kShortcutPollInterval);
    }
}

// The library lies in the workspace and must be unloaded before it can go.
void UnloadLibrary() { TheCompressor.reset(); }

void RunSuccessSteps(const KeptTexts& texts) {
    Open(InstallDir + kFirstRunProgram);
    ::Sleep(kAfterFirstRunPause);
    RegisterInstalledProduct();

    bool startProduct = false;
    if (frmLastChoose) {
        frmLastChoose->SetCaption(texts.dialogCaption);
        frmLastChoose->Label1->SetText(texts.dialogText);
        frmLastChoose->CB2->SetText(texts.checkBoxText);
        frmLastChoose->BitBtn1->SetText(texts.buttonText);
        const int result = frmLastChoose->ShowModal();
        startProduct = result == framework::mrOk && frmLastChoose->CB2->Checked();
    }
    if (startProduct) Open(InstallDir + MainExeName);

    WaitForShortcut();
    RefreshShortcuts();
}

}  // namespace

void RegisterInstalledProduct() {
    RegisterFileType(kDocumentExtension, UpdaterPath, true, 0);
    if (ProgramsEntry.displayName.empty()) return;
    const std::wstring key = L"HKEY_LOCAL_MACHINE\\" + InstalledProgramsKey(BrandName);
    if (WriteInstalledProgramsEntry(ProgramsEntry, InstalledBytes)) {
        LogLine({L"installed-programs entry: ", key});
    } else {
        LogFailure({L"write ", key}, ::GetLastError());
    }
}

void FinishSilentInstall() {
    StopInstallWorker();
    UnloadLibrary();
    const std::wstring errorCaption = GetMessageText(Messages, MessageId::ErrorCaption);
    ReleaseWorkspace();
    if (!InstallSucceeded) {
        SetupOutcome = FailureOutcome;
        framework::ShowMessageBox(nullptr, FailureText.c_str(), errorCaption.c_str(), MB_OK);
        return;
    }
    SetupOutcome = ExitCode::Installed;
    RegisterInstalledProduct();
    // No program starts (README): no shortcut of the brand is on its way,
    // so the existing ones are refreshed at once.
    RefreshShortcuts();
}

CompletionStage TheCompletionStage = CompletionStage::Waiting;

void TfrmMain::FormClose(framework::Form&, framework::CloseAction& action) {
    // A close request that arrives while the question is open, or while the
    // sequence runs its own message loops, is turned away: the sequence that
    // is already under way finishes the setup.
    if (TheCompletionStage != CompletionStage::Waiting) {
        action = framework::caNone;
        return;
    }

    bool stoppedByUser = false;
    if (InstallRunning) {
        TheCompletionStage = CompletionStage::Asking;
        const std::wstring question = GetMessageText(Messages, MessageId::StopQuestion);
        const std::wstring caption = GetMessageText(Messages, MessageId::QuestionCaption);
        const bool stop = framework::ShowMessageBox(nullptr, question.c_str(), caption.c_str(), MB_YESNO) == IDYES;
        if (!stop && InstallRunning) {
            TheCompletionStage = CompletionStage::Waiting;
            action = framework::caNone;
            return;
        }
        // On No with the worker ended meanwhile, its close request has been
        // turned away above: the sequence runs now instead.
        TheCompletionStage = CompletionStage::Completing;
        // A worker that has begun its commit turns the stop down and ends
        // the install as installed. One that has ended meanwhile is not
        // stopped by the user, whatever its outcome.
        if (stop && RequestWorkerStop() && InstallRunning) {
            stoppedByUser = true;
            // The worker is not killed: a thread ended from outside while it
            // holds the process heap's lock would hang the setup. It stops at
            // its next step, record or stretch of data. Once the request is
            // made it posts nothing more, so the updates already queued are
            // applied first and the deleting text stays on the window while
            // the worker winds down.
            framework::App().ProcessMessages();
            Label1->SetText(GetMessageText(Messages, MessageId::DeletingFiles));
            framework::App().ProcessMessages();
        }
    }
    TheCompletionStage = CompletionStage::Completing;
    // Nothing below may be released while a worker can still touch it. A
    // worker that was started is waited for whatever the flags say (it may
    // not have reached its first step, or may still be returning from its
    // last), and no later paint starts one.
    OnPaint = nullptr;
    StopInstallWorker();

    UnloadLibrary();
    Label1->SetText(GetMessageText(Messages, MessageId::DeletingFiles));
    const KeptTexts texts = FetchTexts();
    framework::App().ProcessMessages();
    ReleaseWorkspace();

    if (!InstallSucceeded) {
        SetupOutcome = stoppedByUser ? ExitCode::Cancelled : FailureOutcome;
        if (stoppedByUser) LogLine({L"stopped by the user"});
        framework::ShowMessageBox(nullptr, FailureText.c_str(), texts.errorCaption.c_str(), MB_OK);
    } else {
        SetupOutcome = ExitCode::Installed;
        RunSuccessSteps(texts);
    }
    TheCompletionStage = CompletionStage::Done;
}

}  // namespace norix::setup
