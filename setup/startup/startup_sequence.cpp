#include "setup/startup/startup_sequence.h"

#include <windows.h>

#include "formats/payload_trailer.h"
#include "formats/setup_profile.h"
#include "setup/common/builtin_texts.h"
#include "setup/common/command_line.h"
#include "setup/common/exit_code.h"
#include "setup/common/install_log.h"
#include "setup/common/message_catalogue.h"
#include "setup/common/program_state.h"
#include "setup/framework/application.h"
#include "setup/framework/exception.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/folder_security.h"
#include "setup/framework/form.h"
#include "setup/framework/ini_file.h"
#include "setup/framework/seams.h"
#include "setup/framework/system_error.h"
#include "setup/framework/text_encoding.h"
#include "setup/framework/text_utils.h"
#include "setup/install/compress.h"
#include "setup/install/install_journal.h"
#include "setup/install/install_worker.h"
#include "setup/startup/payload_workspace.h"
#include "setup/startup/setup_version.h"
#include "setup/startup/single_copy.h"
#include "setup/ui/folder_chain.h"
#include "setup/ui/install_space.h"
#include "setup/ui/untLastChoose.h"
#include "setup/ui/untMain.h"
#include "setup/ui/untSetPath.h"

namespace norix::setup {

const wchar_t kWorkspaceFolder[] = L"C:\\~PhoneSetupTemp\\";

namespace {

const wchar_t kSetupName[] = L"NORIXInstall";

// The message box of a silent install: nobody sees it, so the log gets its
// text, and the answer is the box's default button, as a user pressing Enter
// would give it.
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

// A silent install's worker reports to nobody.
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

int RunSetup(const std::wstring& commandText) {
    const SetupCommandLine commandLine = ParseSetupCommandLine(commandText);
    SilentInstall = commandLine.silent;
    if (SilentInstall) framework::ShowMessageBox = &AnswerUnseen;
    const InstallLogSession log(commandLine.logPath);
    LogLine({kSetupName, L" " NORIX_SETUP_VERSION_TEXT});
    LogLine({L"command line: ", commandText});
    const ExitCode outcome = RunSetupSteps(commandLine);
    LogLine({L"exit code: ", framework::DecimalText(static_cast<int>(outcome))});
    return static_cast<int>(outcome);
}

namespace {

// The file of an earlier install that its journal could not put back, and why.
void ShowRestoreFailedMessage(const JournalResult& recovered) {
    const bool chinese = builtin_texts::IsChineseLocale(framework::SystemDefaultLocale());
    const std::wstring text = framework::ReplaceAllIgnoreCase(
        framework::ReplaceAllIgnoreCase(framework::FromGbk(chinese ? builtin_texts::kRestoreFailedMessageChinese
                                                                   : builtin_texts::kRestoreFailedMessageEnglish),
                                        L"%1", recovered.failedPath),
        L"%2", framework::SystemErrorText(recovered.error));
    const std::wstring caption =
        framework::FromGbk(chinese ? builtin_texts::kErrorCaptionChinese : builtin_texts::kErrorCaptionEnglish);
    LogLine({L"failed: ", framework::ReplaceAllIgnoreCase(text, L"\r\n", L" | ")});
    framework::ShowMessageBox(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

}  // namespace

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
    // Before the guard: a second copy must not empty the workspace of the first.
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
            ShowRestoreFailedMessage(recovered);
            return ExitCode::WriteFailed;
        }
    }
    TDelTmpFile guard;
    WorkspaceDir = kWorkspaceFolder;
    if (!PrepareWorkspace()) return ExitCode::SetupDamaged;  // it has told the user why
    // From here on every file and folder the install makes can be undone.
    BeginInstallJournal(WorkspaceDir + kInstallJournalName);

    // Before the dialog: its caption and its running-product test need the brand.
    ReadSetupProfile();
    if (BrandName.empty()) {
        std::wstring caption = GetMessageText(Messages, MessageId::ErrorCaption);
        std::wstring text = GetMessageText(Messages, MessageId::BrandMissing);
        LogLine({L"failed: ", text});
        framework::ShowMessageBox(nullptr, text.c_str(), caption.c_str(), MB_OK);
        return ExitCode::SetupDamaged;
    }

    ExitCode cancelOutcome = ExitCode::Cancelled;
    InstallDir = ChooseInstallDir(commandLine.installDir, cancelOutcome);
    if (InstallDir.empty()) return cancelOutcome;
    LogLine({L"install folder: ", InstallDir});
    // A journal that cannot take this line takes no other: the install then
    // fails at its first file, and the log names the journal.
    ConfineInstallTo(InstallDir);

    // Until the close handler has run, nothing is known to be installed.
    SetupOutcome = ExitCode::WriteFailed;
    try {
        RunInstallation();
    } catch (const framework::Exception& failure) {
        framework::App().ShowException(failure);
    } catch (...) {
        framework::App().ShowException(framework::Exception(""));
    }
    return SetupOutcome;
}

TDelTmpFile::~TDelTmpFile() { ReleaseWorkspace(); }

void ReadSetupProfile() {
    BrandName.clear();
    MainExeName.clear();
    InstallSpaceNeeded = 0;
    ProgramsEntry = InstalledProgramsEntry{};
    std::wstring path = WorkspaceDir + framework::FromUtf8(norix::formats::kProfileFileName);
    if (!framework::FileExists(path)) return;
    try {
        framework::IniFile profile(path);
        const std::wstring main =
            profile.ReadString(norix::formats::kProfileSection, norix::formats::kProfileMainKey, L"");
        MainExeName = framework::UpperCase(main);
        BrandName = norix::formats::BrandNameOfMainProgram(main);
        const auto size = [&](const char* key) {
            return ParseByteCount(profile.ReadString(norix::formats::kSetupSizesSection, key, L""));
        };
        InstallSpaceNeeded = size(norix::formats::kInstalledSizeKey) + size(norix::formats::kExpansionSizeKey);
        const auto entryValue = [&](const char* key) {
            return profile.ReadString(norix::formats::kUninstallSection, key, L"");
        };
        ProgramsEntry.displayName = entryValue(norix::formats::kUninstallDisplayNameKey);
        ProgramsEntry.displayVersion = entryValue(norix::formats::kUninstallDisplayVersionKey);
        ProgramsEntry.publisher = entryValue(norix::formats::kUninstallPublisherKey);
        ProgramsEntry.quietSwitch = entryValue(norix::formats::kUninstallQuietSwitchKey);
    } catch (const framework::Exception&) {
        // Shows only as an empty BrandName, which start-up reports.
    }
}

std::wstring ChooseInstallDir(const std::wstring& proposed, ExitCode& cancelOutcome) {
    if (SilentInstall) {
        const std::wstring path =
            NormaliseInstallPath(proposed.empty() ? framework::FromGbk(builtin_texts::kInitialInstallFolder) : proposed);
        cancelOutcome = ExitCode::InstallFolderUnusable;
        return AcceptInstallFolder(path, cancelOutcome) ? path : L"";
    }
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
    if (SilentInstall) {
        UnseenProgress progress;
        StartInstallWorker(progress);
        if (InstallThread != nullptr) ::WaitForSingleObject(InstallThread, INFINITE);
        FinishSilentInstall();
        return;
    }
    framework::App().Initialize();
    // The progress window first: the first form created is the main form.
    frmMain = &framework::App().CreateForm<TfrmMain>(StartInstallWorker);
    frmLastChoose = &framework::App().CreateForm<TfrmLastChoose>();
    framework::App().Run();
}

}  // namespace norix::setup
