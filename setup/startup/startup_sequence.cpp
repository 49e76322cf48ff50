#include "setup/startup/startup_sequence.h"

#include <windows.h>

#include "setup/common/command_line.h"
#include "setup/common/exit_code.h"
#include "setup/common/install_log.h"
#include "setup/common/message_catalogue.h"
#include "setup/framework/application.h"
#include "setup/framework/exception.h"
#include "setup/framework/folder_security.h"
#include "setup/framework/seams.h"
#include "setup/framework/text_utils.h"
#include "setup/install/install_journal.h"
#include "setup/install/install_session.h"
#include "setup/install/install_worker.h"
#include "setup/startup/payload_workspace.h"
#include "setup/startup/profile_reading.h"
#include "setup/startup/setup_version.h"
#include "setup/startup/silent_run.h"
#include "setup/startup/single_copy.h"
#include "setup/startup/startup_messages.h"
#include "setup/ui/untLastChoose.h"
#include "setup/ui/untMain.h"
#include "setup/ui/untSetPath.h"

namespace norix::setup {

const wchar_t kWorkspaceFolder[] = L"C:\\~PhoneSetupTemp\\";

namespace {

const wchar_t kSetupName[] = L"NORIXInstall";

}  // namespace

int RunSetup(const std::wstring& commandText) {
    const SetupCommandLine commandLine = ParseSetupCommandLine(commandText);
    if (commandLine.silent) EnterSilentRun();
    const InstallLogSession log(commandLine.logPath);
    LogLine({kSetupName, L" " NORIX_SETUP_VERSION_TEXT});
    LogLine({L"command line: ", commandText});
    const ExitCode outcome = RunSetupSteps(commandLine);
    LogLine({L"exit code: ", framework::DecimalText(static_cast<int>(outcome))});
    return static_cast<int>(outcome);
}

ExitCode RunSetupSteps(const SetupCommandLine& commandLine) {
    // Before anything is touched: a command line the setup does not
    // understand may mean something it must not do.
    if (!commandLine.unknown.empty()) {
        LogLine({L"failed: unknown argument: ", commandLine.unknown});
        framework::ShowMessageBox(nullptr, UsageText(commandLine.unknown).c_str(), kSetupName, MB_OK | MB_ICONERROR);
        return ExitCode::BadCommandLine;
    }
    if (commandLine.usageAsked) {
        framework::ShowMessageBox(nullptr, UsageText(L"").c_str(), kSetupName, MB_OK | MB_ICONINFORMATION);
        return ExitCode::Installed;
    }
    // Before the session: a second copy must not empty the workspace of the first.
    const SingleCopy copy;
    if (!copy.IsOnlyCopy()) {
        ShowStartupMessage(StartupMessage::AnotherCopy);
        return ExitCode::AnotherCopyRunning;
    }
    // A run that was killed or lost its power left its journal in the
    // workspace; the workspace must be the setup's own for it to be believed.
    if (framework::FolderEntry(kWorkspaceFolder).IsPrivate()) {
        const JournalResult recovered = RecoverInterruptedInstall(std::wstring(kWorkspaceFolder) + kInstallJournalName);
        // Nothing may be installed over a folder whose replaced files are
        // not all back: the journal stays, and so does the copy.
        if (!recovered.complete) {
            ShowRestoreFailedMessage(recovered.failedPath, recovered.error);
            return ExitCode::WriteFailed;
        }
    }
    // From here on the run has its session, whose end releases the workspace.
    InstallSession session;
    session.UseWorkspace(kWorkspaceFolder);
    if (!PrepareWorkspace()) return ExitCode::SetupDamaged;  // it has told the user why
    // From here on every file and folder the install makes can be undone.
    session.journal.Begin(session.workspaceDir + kInstallJournalName);

    // Before the dialog: its caption and its running-product test need the brand.
    ReadSetupProfile(session);
    if (session.product.brandName.empty()) {
        std::wstring caption = GetMessageText(Messages, MessageId::ErrorCaption);
        std::wstring text = GetMessageText(Messages, MessageId::BrandMissing);
        LogLine({L"failed: ", text});
        framework::ShowMessageBox(nullptr, text.c_str(), caption.c_str(), MB_OK);
        return ExitCode::SetupDamaged;
    }

    ExitCode cancelOutcome = ExitCode::Cancelled;
    session.product.installDir = commandLine.silent ? ChooseSilentInstallDir(commandLine.installDir, cancelOutcome)
                                                    : ChooseInstallDir(commandLine.installDir, cancelOutcome);
    if (session.product.installDir.empty()) return cancelOutcome;
    LogLine({L"install folder: ", session.product.installDir});
    // A journal that cannot take this line takes no other: the install then
    // fails at its first file, and the log names the journal.
    session.journal.ConfineTo(session.product.installDir);

    // Until the close handler has run, nothing is known to be installed.
    session.outcome = ExitCode::WriteFailed;
    try {
        if (commandLine.silent) {
            RunSilentInstallation();
        } else {
            RunInstallation();
        }
    } catch (const framework::Exception& failure) {
        framework::App().ShowException(failure);
    } catch (...) {
        framework::App().ShowException(framework::Exception(""));
    }
    return session.outcome;
}

std::wstring ChooseInstallDir(const std::wstring& proposed, ExitCode& cancelOutcome) {
    // Before the application object exists: no owner, and gone before the
    // progress window is created.
    TfrmSetPath dialog;
    if (!proposed.empty()) dialog.edtPath->SetText(proposed);
    const int result = dialog.ShowModal();
    const std::wstring text = dialog.edtPath->Text();
    cancelOutcome = dialog.CancelOutcome();
    return result == framework::mrOk ? text : L"";
}

void RunInstallation() {
    framework::App().Initialize();
    // The progress window first: the first form created is the main form.
    frmMain = &framework::App().CreateForm<TfrmMain>(StartInstallWorker);
    frmLastChoose = &framework::App().CreateForm<TfrmLastChoose>();
    framework::App().Run();
}

}  // namespace norix::setup
