#include "setup/ui/install_completion.h"

#include <windows.h>
#include <shellapi.h>

#include "setup/common/install_log.h"
#include "setup/common/message_catalogue.h"
#include "setup/common/program_state.h"
#include "setup/framework/seams.h"
#include "setup/install/install_worker.h"
#include "setup/install/library_binding.h"
#include "setup/install/workspace_guard.h"
#include "setup/shell/brand_shortcuts.h"
#include "setup/shell/file_type.h"
#include "setup/shell/installed_programs.h"
#include "setup/ui/branded_text.h"

namespace norix::setup {

namespace {

const wchar_t kDocumentExtension[] = L".NXK";

CompletionTexts FetchTexts() {
    CompletionTexts texts;
    texts.errorCaption = GetMessageText(Messages, MessageId::ErrorCaption);
    texts.dialogCaption = GetMessageText(Messages, MessageId::FollowUpCaption);
    texts.dialogText = BrandedMessage(MessageId::Installed);
    texts.checkBoxText = BrandedMessage(MessageId::RunProductNow);
    texts.buttonText = GetMessageText(Messages, MessageId::FollowUpOk);
    return texts;
}

}  // namespace

void OpenInstalledProgram(const std::wstring& program) {
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", program.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute answers above 32 when the program started.
    if (result > 32) {
        LogLine({L"started: ", program});
    } else {
        LogFailure({L"start ", program}, ::GetLastError());
    }
}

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

void CompleteInstall(bool stoppedByUser, CompletionView& view) {
    // Nothing below may be released while a worker can still touch it.
    StopInstallWorker();
    // The library lies in the workspace and must be unloaded before it can go.
    TheLibrary.reset();
    view.ShowReleasing();
    const CompletionTexts texts = FetchTexts();
    ReleaseWorkspace();

    if (!InstallSucceeded) {
        SetupOutcome = stoppedByUser ? ExitCode::Cancelled : FailureOutcome;
        if (stoppedByUser) LogLine({L"stopped by the user"});
        framework::ShowMessageBox(nullptr, FailureText.c_str(), texts.errorCaption.c_str(), MB_OK);
        return;
    }
    SetupOutcome = ExitCode::Installed;
    view.StartFirstRun();
    RegisterInstalledProduct();
    if (view.AskToStartProduct(texts)) OpenInstalledProgram(InstallDir + MainExeName);
    view.WaitForShortcuts();
    RefreshShortcuts();
}

}  // namespace norix::setup
