// The progress window's close handler: the stop question, then the end of
// the setup as the windowed run shows it.
#include <windows.h>

#include <string>

#include "setup/common/install_log.h"
#include "setup/common/message_catalogue.h"
#include "setup/framework/application.h"
#include "setup/framework/seams.h"
#include "setup/install/install_session.h"
#include "setup/install/install_worker.h"
#include "setup/install/worker_stop.h"
#include "setup/shell/brand_shortcuts.h"
#include "setup/ui/install_completion.h"
#include "setup/ui/untLastChoose.h"
#include "setup/ui/untMain.h"

namespace norix::setup {

namespace {

const wchar_t kFirstRunProgram[] = L"bin\\First.exe";
const DWORD kAfterFirstRunPause = 1000;
const DWORD kShortcutPollInterval = 100;
const DWORD kShortcutWaitLimit = 10000;

// The completion as the windowed run shows it: the deleting text on the
// progress window, the product's first run, the completion dialog.
class WindowedCompletion : public CompletionView {
public:
    explicit WindowedCompletion(framework::Label& stepLabel) : stepLabel_(stepLabel) {}

    void ShowReleasing() override {
        stepLabel_.SetText(GetMessageText(Messages, MessageId::DeletingFiles));
        framework::App().ProcessMessages();
    }
    void StartFirstRun() override {
        OpenInstalledProgram(Session().product.installDir + kFirstRunProgram);
        ::Sleep(kAfterFirstRunPause);
    }
    bool AskToStartProduct(const CompletionTexts& texts) override {
        if (!frmLastChoose) return false;
        frmLastChoose->SetCaption(texts.dialogCaption);
        frmLastChoose->Label1->SetText(texts.dialogText);
        frmLastChoose->CB2->SetText(texts.checkBoxText);
        frmLastChoose->BitBtn1->SetText(texts.buttonText);
        const int result = frmLastChoose->ShowModal();
        return result == framework::mrOk && frmLastChoose->CB2->Checked();
    }
    // The shell writes the brand's links some time after the product's first
    // run asked for them; they are refreshed once they exist, or after ten seconds.
    void WaitForShortcuts() override {
        for (DWORD elapsed = 0; elapsed < kShortcutWaitLimit; elapsed += kShortcutPollInterval) {
            if (AnyShortcutExists(Session().product.brandName)) return;
            ::Sleep(kShortcutPollInterval);
        }
    }

private:
    framework::Label& stepLabel_;
};

}  // namespace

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
    if (Session().worker.running) {
        TheCompletionStage = CompletionStage::Asking;
        const std::wstring question = GetMessageText(Messages, MessageId::StopQuestion);
        const std::wstring caption = GetMessageText(Messages, MessageId::QuestionCaption);
        const bool stop = framework::ShowMessageBox(nullptr, question.c_str(), caption.c_str(), MB_YESNO) == IDYES;
        if (!stop && Session().worker.running) {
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
        if (stop && RequestWorkerStop() && Session().worker.running) {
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
    // A worker that was started is waited for whatever the flags say (it may
    // not have reached its first step, or may still be returning from its
    // last), and no later paint starts one.
    OnPaint = nullptr;
    WindowedCompletion view(*Label1);
    CompleteInstall(Session(), stoppedByUser, view);
    TheCompletionStage = CompletionStage::Done;
}

}  // namespace norix::setup
