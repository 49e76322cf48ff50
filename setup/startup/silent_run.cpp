#include "setup/startup/silent_run.h"

#include <windows.h>

#include "setup/common/builtin_texts.h"
#include "setup/common/install_log.h"
#include "setup/framework/seams.h"
#include "setup/framework/text_encoding.h"
#include "setup/install/install_session.h"
#include "setup/install/install_worker.h"
#include "setup/ui/folder_chain.h"
#include "setup/ui/install_completion.h"
#include "setup/ui/untSetPath.h"

namespace norix::setup {

namespace {

// Nobody sees the box, so the log gets its text, and the answer is the box's
// default button, as a user pressing Enter would give it.
int WINAPI AnswerUnseen(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
    LogLine({L"message not shown: ", caption, L": ", text});
    const bool secondIsDefault = (type & MB_DEFMASK) == MB_DEFBUTTON2;
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
        return secondIsDefault ? IDNO : IDYES;
    case MB_OKCANCEL:
        return secondIsDefault ? IDCANCEL : IDOK;
    default:
        return IDOK;
    }
}

// The worker reports to nobody.
class UnseenProgress : public ProgressView {
public:
    void SetStepText(const std::wstring&) override {}
    void SetFileText(const std::wstring&) override {}
    void SetProgressMax(int) override {}
    void SetProgressPosition(int) override {}
    void SetLeftEdge(int) override {}
    void RequestClose() override {}
};

}  // namespace

void EnterSilentRun() { framework::ShowMessageBox = &AnswerUnseen; }

std::wstring ChooseSilentInstallDir(const std::wstring& proposed, ExitCode& refusal) {
    const std::wstring path =
        NormaliseInstallPath(proposed.empty() ? framework::FromGbk(builtin_texts::kInitialInstallFolder) : proposed);
    refusal = ExitCode::InstallFolderUnusable;
    return AcceptInstallFolder(path, refusal) ? path : L"";
}

void RunSilentInstallation() {
    UnseenProgress progress;
    StartInstallWorker(progress);
    if (Session().worker.thread != nullptr) ::WaitForSingleObject(Session().worker.thread, INFINITE);
    // Shows nothing and starts no program (README).
    CompletionView unseen;
    CompleteInstall(Session(), false, unseen);
}

}  // namespace norix::setup
