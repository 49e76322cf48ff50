/*
 * Carries out the steps that follow the worker, with the session bringing in its results and paths
 * and taking the outcome back. The view supplies what is shown or started at each step. The order
 * matters, because later steps rely on earlier ones having unloaded, copied or registered
 * something.
 */
#include "setup/ui/install_completion.h"

#include <windows.h>
#include <shellapi.h>

#include "setup/common/install_log.h"
#include "setup/common/message_catalogue.h"
#include "setup/framework/seams.h"
#include "setup/install/install_session.h"
#include "setup/install/install_worker.h"
#include "setup/install/library_binding.h"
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
    // The returned HINSTANCE is only a status number, so it is compared as an integer: 2 (file not
    // found), for example, is logged as a failure.
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", program.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute answers above 32 when the program started.
    if (result > 32) {
        LogLine({L"started: ", program});
    } else {
        LogFailure({L"start ", program}, ::GetLastError());
    }
}

void RegisterInstalledProduct(const InstallSession& session) {
    RegisterFileType(kDocumentExtension, session.worker.updaterPath, true, 0);
    const InstalledProgramsEntry& entry = session.profile.programsEntry;
    // An empty display name means no entry is wanted; the document type has been registered by
    // then.
    if (entry.displayName.empty()) return;
    const std::wstring key = L"HKEY_LOCAL_MACHINE\\" + InstalledProgramsKey(session.product.brandName);
    if (WriteInstalledProgramsEntry(session.product, entry, session.worker.installedBytes)) {
        LogLine({L"installed-programs entry: ", key});
    } else {
        LogFailure({L"write ", key}, ::GetLastError());
    }
}

void CompleteInstall(InstallSession& session, bool stoppedByUser, CompletionView& view) {
    // Nothing below may be released while a worker can still touch it.
    StopInstallWorker();
    // The library lies in the workspace and must be unloaded before it can go.
    session.library.reset();
    // Comes before the release because the windowed view still reads its text from the catalogue
    // here.
    view.ShowReleasing();
    const CompletionTexts texts = FetchTexts();
    session.ReleaseWorkspace();

    // Success is tested before the stop flag, so a worker that finished in spite of a stop request
    // counts as installed.
    if (!session.worker.succeeded) {
        session.outcome = stoppedByUser ? ExitCode::Cancelled : session.worker.failureOutcome;
        if (stoppedByUser) LogLine({L"stopped by the user"});
        framework::ShowMessageBox(nullptr, session.worker.failureText.c_str(), texts.errorCaption.c_str(), MB_OK);
        return;
    }
    session.outcome = ExitCode::Installed;
    view.StartFirstRun();
    RegisterInstalledProduct(session);
    // The two parts are joined without a separator, so installDir must end in a backslash.
    // Registration comes first and does not depend on the user's answer.
    if (view.AskToStartProduct(texts)) OpenInstalledProgram(session.product.installDir + session.product.mainExeName);
    view.WaitForShortcuts();
    RefreshShortcuts(session.product);
}

}  // namespace norix::setup
