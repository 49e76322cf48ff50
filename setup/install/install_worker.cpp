#include "setup/install/install_worker.h"

#include <windows.h>

#include <string>
#include <vector>

#include "formats/archive_name.h"
#include "formats/archive_record.h"
#include "formats/payload_trailer.h"
#include "formats/setup_profile.h"
#include "setup/common/install_log.h"
#include "setup/common/message_catalogue.h"
#include "setup/framework/application.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/handles.h"
#include "setup/framework/ini_file.h"
#include "setup/framework/paint_wait.h"
#include "setup/framework/system_error.h"
#include "setup/framework/text_encoding.h"
#include "setup/framework/text_utils.h"
#include "setup/install/install_journal.h"
#include "setup/install/install_session.h"
#include "setup/install/library_binding.h"
#include "setup/install/phase_log.h"
#include "setup/install/worker_folder_walk.h"
#include "setup/install/worker_stop.h"

namespace norix::setup {

int SecondPassPosition(std::size_t index, std::size_t count) {
    // In floating point with the quotient first, as the bar has always moved:
    // 7 entries give 100, 114, 128, 142, 157, 171, 185.
    const double share = static_cast<double>(index) / static_cast<double>(count);
    return static_cast<int>(share * 100 + kProgressAfterArchive);
}

std::wstring CopyFailureText(const std::wstring& code) {
    return framework::ReplaceAllIgnoreCase(GetMessageText(Messages, MessageId::CopyFailed), L"001", code);
}

std::wstring CopyFailureText(unsigned long systemError) { return CopyFailureText(framework::DecimalText(systemError)); }

std::wstring NamedFailureText(const std::wstring& path, unsigned long systemError) {
    std::wstring text = CopyFailureText(systemError) + L"\r\n" + path;
    const std::wstring words = systemError != 0 ? framework::SystemErrorText(systemError) : L"";
    if (!words.empty()) text += L"\r\n" + words;
    return text;
}

namespace {

const wchar_t kShippedExeName[] = L"NORIX.EXE";
const wchar_t kShippedSignatureName[] = L"NORIX.EXE.SHA";

}  // namespace

BrandRename RenameBrandFile(const std::wstring& folder, const std::wstring& name) {
    if (Session().product.mainExeName == kShippedExeName) return BrandRename::NotBrandFile;
    const std::wstring upperName = framework::UpperCase(name);
    std::wstring target;
    if (upperName == kShippedExeName) {
        target = folder + Session().product.mainExeName;
    } else if (upperName == kShippedSignatureName) {
        target = folder + Session().product.mainExeName + L".sha";
    } else {
        return BrandRename::NotBrandFile;
    }
    // An earlier installation of the same brand leaves its copy behind; the
    // rename would fail on it. It is moved aside where the journal can put it back.
    if (!Session().journal.PrepareFileForWriting(target)) return BrandRename::Failed;
    framework::DeleteFileAt(target);
    return framework::RenameFile(folder + name, target) ? BrandRename::Renamed : BrandRename::Failed;
}

namespace {

const std::size_t kDirExtensionLength = sizeof norix::formats::kDirArchiveExtension - 1;
const wchar_t kProfileName[] = L"default.inf";

// The archive name rules are written for the stored GBK names; every name
// here came from one.
bool IsDirArchivePath(const std::wstring& path) {
    return framework::LowerCase(framework::ExtractFileExt(path)) ==
           framework::FromUtf8(norix::formats::kDirArchiveExtension);
}

bool IsSafeDirArchiveName(const std::wstring& name) {
    std::string stored;
    return framework::EncodeGbk(name, stored) && norix::formats::IsSafeDirArchiveName(stored);
}

bool IsEmptyFile(const std::wstring& path, bool& empty) {
    framework::FileHandle member(::CreateFileW(framework::ExtendedLengthPath(path).c_str(), GENERIC_READ,
                                               FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!member) return false;
    empty = ::GetFileSize(member.Get(), nullptr) == 0;
    return true;
}

// The product's profiles name the executable that the product starts; after
// a brand rename they must name the brand's one.
void PointProfileAtBrand(const std::wstring& profilePath) {
    try {
        // The profile functions know no "\\?\" forms below MAX_PATH's reach.
        framework::IniFile profile(profilePath.size() < MAX_PATH ? profilePath
                                                                 : framework::ExtendedLengthPath(profilePath));
        profile.WriteString(norix::formats::kProfileSection, norix::formats::kProfileMainKey,
                            Session().product.brandName + L".exe");
    } catch (...) {
        // A profile that cannot be written keeps its old value; the product
        // still runs, so the installation goes on.
    }
}

// Handles one entry of an expanded folder; false ends the expansion with failure.
bool HandleExpandedEntry(const std::wstring& folder, const std::wstring& name, ProgressView& view,
                         ExtractFailure* failure) {
    const std::wstring path = folder + name;
    if (!framework::FileExists(path)) return true;
    view.SetFileText(path);

    const BrandRename rename = RenameBrandFile(folder, name);
    if (rename == BrandRename::Failed) return false;
    if (rename == BrandRename::NotBrandFile && framework::LowerCase(name) == kProfileName) {
        PointProfileAtBrand(path);
    }
    // A renamed file keeps the extension of its old name here, ".EXE" or
    // ".SHA", so it is never taken for a directory archive.
    if (IsDirArchivePath(path)) {
        if (!ExpandDirArchive(path, view, failure)) return false;
        framework::DeleteFileAt(path);
    }
    return true;
}

}  // namespace

bool ExpandDirArchive(const std::wstring& memberPath, ProgressView& view, ExtractFailure* failure) {
    if (WorkerStopRequested() || memberPath.size() <= kDirExtensionLength) return false;
    // The folder is named after the member: a member called "...dir" would
    // expand into "..", outside the folder it was unpacked into.
    const std::wstring memberName = memberPath.substr(memberPath.find_last_of(L'\\') + 1);
    if (!IsSafeDirArchiveName(memberName)) {
        ::SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    const std::wstring folder = memberPath.substr(0, memberPath.size() - kDirExtensionLength) + L"\\";

    if (!framework::DirectoryExists(folder) && !Session().journal.CreateFolder(folder)) return false;
    bool empty = false;
    if (!IsEmptyFile(memberPath, empty)) return false;
    if (empty) return true;

    LibraryBinding* const library = Session().library.get();
    if (library == nullptr || !library->ExtractArchive(memberPath, folder, WorkerStop::Honoured, failure)) return false;

    bool failed = false;
    const WalkResult walk = WalkFolder(folder, [&](const std::wstring& name) {
        if (WorkerStopRequested() || !HandleExpandedEntry(folder, name, view, failure)) {
            failed = true;
            return false;
        }
        return true;
    });
    return walk == WalkResult::Completed && !failed;
}

namespace {

const wchar_t kUpdaterName[] = L"selfhood.exe";
const wchar_t kUpdaterInProduct[] = L"update\\selfhood.exe";

}  // namespace

std::wstring UpdaterPathIn(const std::wstring& windowsFolder) {
    if (!windowsFolder.empty() && windowsFolder.back() == L'\\') return windowsFolder + kUpdaterName;
    return windowsFolder + L"\\" + kUpdaterName;
}

std::wstring PlaceUpdater() {
    const std::wstring installed = Session().product.installDir + kUpdaterInProduct;
    wchar_t windowsFolder[MAX_PATH] = {};
    const UINT length = ::GetWindowsDirectoryW(windowsFolder, MAX_PATH);
    // Without the Windows folder there is nowhere to copy to; "\selfhood.exe"
    // at the root of the current drive would be no better a home for it.
    if (length == 0 || length >= MAX_PATH) return installed;
    const std::wstring copy = UpdaterPathIn(windowsFolder);
    if (!::CopyFileW(installed.c_str(), copy.c_str(), FALSE)) {
        LogFailure({L"copy ", installed, L" -> ", copy}, ::GetLastError());
        return installed;
    }
    LogLine({L"file: ", copy});
    return copy;
}

namespace {

// The progress window as the worker reaches it: each update is dropped once a
// stop has been requested, so that a stopped worker leaves the window to the
// close handler.
class StoppableView : public ProgressView {
public:
    explicit StoppableView(ProgressView& window) : window_(window) {}

    void SetStepText(const std::wstring& text) override {
        RunUnlessStopped([&] { window_.SetStepText(text); });
    }
    void SetFileText(const std::wstring& text) override {
        RunUnlessStopped([&] { window_.SetFileText(text); });
    }
    void SetProgressMax(int maximum) override {
        RunUnlessStopped([&] { window_.SetProgressMax(maximum); });
    }
    void SetProgressPosition(int position) override {
        RunUnlessStopped([&] { window_.SetProgressPosition(position); });
    }
    void SetLeftEdge(int left) override {
        RunUnlessStopped([&] { window_.SetLeftEdge(left); });
    }
    void RequestClose() override {
        RunUnlessStopped([&] { window_.RequestClose(); });
    }

private:
    ProgressView& window_;
};

using norix::formats::kProductArchiveFileName;
const wchar_t kRenameFailedCode[] = L"-1";

// The worker's thread; the session's worker.thread is a copy of its handle.
framework::KernelHandle WorkerThread;
ProgressView* WorkerWindow = nullptr;

enum class StepResult { Done, Failed, Stopped };

// The failure that ends the worker, unless the close handler has taken over.
StepResult Fail(const std::wstring& text, ExitCode outcome = ExitCode::WriteFailed) {
    const bool recorded = RunUnlessStopped([&] {
        Session().worker.failureText = text;
        Session().worker.failureOutcome = outcome;
    });
    if (recorded) LogLine({L"failed: ", framework::ReplaceAllIgnoreCase(text, L"\r\n", L" | ")});
    return recorded ? StepResult::Failed : StepResult::Stopped;
}

StepResult ExtractProductArchive(ProgressView& view) {
    if (WorkerStopRequested()) return StepResult::Stopped;
    const InstallSession& session = Session();
    const std::wstring archive = session.workspaceDir + framework::FromUtf8(kProductArchiveFileName);
    ExtractFailure failure;
    const bool extracted =
        session.library != nullptr &&
        session.library->ExtractArchive(archive, session.product.installDir, WorkerStop::Honoured, &failure);
    if (WorkerStopRequested()) return StepResult::Stopped;
    if (!extracted) {
        // Only a damaged archive is "Decompress failed!": a file or folder
        // that cannot be written is named with the system's cause.
        switch (failure.kind) {
        case ExtractFailure::Kind::WriteFailed:
            return Fail(NamedFailureText(failure.path, failure.error), ExitCode::WriteFailed);
        case ExtractFailure::Kind::FolderUnusable:
            return Fail(NamedFailureText(failure.path, failure.error), ExitCode::InstallFolderUnusable);
        default: return Fail(GetMessageText(Messages, MessageId::DecompressFailed), ExitCode::SetupDamaged);
        }
    }
    // Decoded: the archive need not lie on the disk beside the product any longer.
    ::DeleteFileW(archive.c_str());
    view.SetProgressPosition(kProgressAfterArchive);
    view.SetStepText(GetMessageText(Messages, MessageId::CopyingFiles));
    return StepResult::Done;
}

// Lists the files at the top of the session's product.installDir, giving the
// brand's files its name on the way. A renamed file is listed under its old
// path.
StepResult ListInstalledFiles(ProgressView& view, std::vector<std::wstring>& installedFiles) {
    bool renameFailed = false;
    bool stopped = false;
    const WalkResult walk = WalkFolder(Session().product.installDir, [&](const std::wstring& name) {
        if (WorkerStopRequested()) {
            stopped = true;
            return false;
        }
        const std::wstring path = Session().product.installDir + name;
        if (!framework::FileExists(path)) return true;
        view.SetFileText(path);
        if (RenameBrandFile(Session().product.installDir, name) == BrandRename::Failed) {
            renameFailed = true;
            return false;
        }
        installedFiles.push_back(path);
        return true;
    });
    if (walk == WalkResult::NotStarted) {
        const DWORD error = ::GetLastError();
        return Fail(CopyFailureText(error));
    }
    if (stopped) return StepResult::Stopped;
    if (renameFailed) return Fail(CopyFailureText(kRenameFailedCode));
    return StepResult::Done;
}

StepResult ExpandDirArchives(ProgressView& view, const std::vector<std::wstring>& installedFiles) {
    const std::size_t count = installedFiles.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (WorkerStopRequested()) return StepResult::Stopped;
        const std::wstring& path = installedFiles[i];
        if (IsDirArchivePath(path)) {
            ExtractFailure failure;
            if (!ExpandDirArchive(path, view, &failure)) {
                const DWORD error = ::GetLastError();
                if (WorkerStopRequested()) return StepResult::Stopped;
                // A file the extraction could not write is named with its own
                // cause; any other failure names the member.
                const bool fileFailed = failure.kind == ExtractFailure::Kind::WriteFailed ||
                                        failure.kind == ExtractFailure::Kind::FolderUnusable;
                return Fail(fileFailed ? NamedFailureText(failure.path, failure.error) : NamedFailureText(path, error));
            }
            framework::DeleteFileAt(path);
        }
        view.SetProgressPosition(SecondPassPosition(i, count));
    }
    return StepResult::Done;
}

StepResult CommitAndSucceed() {
    // From here on a stop is turned down: the install ends as installed, or
    // as failed when its commit cannot be written.
    if (!BeginWorkerCommit()) return StepResult::Stopped;
    std::uint64_t installedBytes = 0;
    const PhaseClock clock(InstallPhase::Commit);
    if (!Session().journal.Commit(installedBytes)) {
        const DWORD error = ::GetLastError();
        return Fail(NamedFailureText(Session().workspaceDir + kInstallJournalName, error));
    }
    const std::wstring updaterPath = PlaceUpdater();
    RunUnlessStopped([&] {
        Session().worker.updaterPath = updaterPath;
        Session().worker.installedBytes = installedBytes;
        Session().worker.succeeded = true;
    });
    return StepResult::Done;
}

StepResult RunSteps(ProgressView& view) {
    std::vector<std::wstring> installedFiles;
    StepResult result = ExtractProductArchive(view);
    if (result == StepResult::Done) result = ListInstalledFiles(view, installedFiles);
    if (result == StepResult::Done) result = ExpandDirArchives(view, installedFiles);
    if (result == StepResult::Done) result = CommitAndSucceed();
    return result;
}

// Every way out but a stop: the window moves out of sight and is asked to
// close, with the results already in place for its close handler.
void Finish(ProgressView& window) {
    const int screenWidth = framework::App().ScreenWidth();
    RunUnlessStopped([&] {
        window.SetLeftEdge(screenWidth);
        Session().worker.running = false;
        window.RequestClose();
    });
}

DWORD WINAPI InstallWorker(LPVOID) {
    ProgressView& window = *WorkerWindow;
    StoppableView view(window);
    if (!RunUnlessStopped([] { Session().worker.running = true; })) return 0;
    view.SetProgressMax(kProgressMaximum);
    view.SetProgressPosition(0);
    view.SetStepText(GetMessageText(Messages, MessageId::Decompressing));

    StepResult result = StepResult::Failed;
    StartPhaseLog();
    try {
        result = RunSteps(view);
    } catch (...) {
        // Out of memory or the like: the close handler must still run, or
        // the setup would wait for a close request that never comes.
    }
    WritePhaseLog();
    if (result != StepResult::Stopped) Finish(window);
    return 0;
}

}  // namespace

void StartInstallWorker(ProgressView& view) {
    StopInstallWorker();  // a test may start a second worker; the setup starts one
    ClearWorkerStop();
    Session().worker.succeeded = false;
    // A worker that ends by an exception has written no failure of its own.
    Session().worker.failureOutcome = ExitCode::WriteFailed;
    WorkerWindow = &view;
    // At work from this moment, not from the worker's first step: a close
    // that comes in between asks the stop question like any later one, and
    // nothing takes the thread for one that never ran.
    Session().worker.running = true;
    WorkerThread.Reset(::CreateThread(nullptr, 0, &InstallWorker, nullptr, 0, nullptr));
    Session().worker.thread = WorkerThread.Get();
    if (!WorkerThread) Session().worker.running = false;
}

void StopInstallWorker() {
    RequestWorkerStop();
    if (WorkerThread) framework::WaitWhilePainting(WorkerThread.Get());
}

}  // namespace norix::setup
