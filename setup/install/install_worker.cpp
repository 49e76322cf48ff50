#include "setup/install/install_worker.h"

#include <windows.h>

#include <string>
#include <vector>

#include "formats/payload_trailer.h"
#include "setup/common/message_catalogue.h"
#include "setup/common/program_state.h"
#include "setup/framework/application.h"
#include "setup/framework/file_utils.h"
#include "setup/framework/handles.h"
#include "setup/framework/paint_wait.h"
#include "setup/framework/text_utils.h"
#include "setup/install/compress.h"
#include "setup/install/expand_dir_archive.h"
#include "setup/install/worker_brand.h"
#include "setup/install/worker_completion_stage.h"
#include "setup/install/worker_folder_walk.h"
#include "setup/install/worker_progress.h"
#include "setup/install/worker_stop.h"
#include "setup/install/worker_stoppable_view.h"
#include "setup/install/worker_texts.h"
#include "setup/install/worker_updater.h"

namespace {

using norix::formats::kProductArchiveFileName;
const char kDirExtensionUpper[] = ".DIR";
const char kRenameFailedCode[] = "-1";

// The worker's thread; InstallThread is a copy of its handle.
framework::KernelHandle WorkerThread;
ProgressView* WorkerWindow = nullptr;

enum class StepResult { Done, Failed, Stopped };

// The failure that ends the worker, unless the close handler has taken over.
StepResult Fail(const std::string& text) {
    return RunUnlessStopped([&] { FailureText = text; }) ? StepResult::Failed : StepResult::Stopped;
}

StepResult ExtractProductArchive(ProgressView& view) {
    if (WorkerStopRequested()) return StepResult::Stopped;
    const bool extracted = TheCompressor != nullptr &&
                           TheCompressor->ExtractArchive(WorkspaceDir + kProductArchiveFileName, InstallDir,
                                                         WorkerStop::Honoured);
    if (WorkerStopRequested()) return StepResult::Stopped;
    if (!extracted) return Fail(GetMessageText(Messages, MessageId::DecompressFailed));
    view.SetProgressPosition(kProgressAfterArchive);
    view.SetStepText(GetMessageText(Messages, MessageId::CopyingFiles));
    return StepResult::Done;
}

// Lists the files at the top of InstallDir, giving the brand's files its name
// on the way. A renamed file is listed under its old path.
StepResult ListInstalledFiles(ProgressView& view, std::vector<std::string>& installedFiles) {
    bool renameFailed = false;
    bool stopped = false;
    const WalkResult walk = WalkFolder(InstallDir, [&](const std::string& name) {
        if (WorkerStopRequested()) {
            stopped = true;
            return false;
        }
        const std::string path = InstallDir + name;
        if (!framework::FileExists(path)) return true;
        view.SetFileText(path);
        if (RenameBrandFile(InstallDir, name) == BrandRename::Failed) {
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

StepResult ExpandDirArchives(ProgressView& view, const std::vector<std::string>& installedFiles) {
    const std::size_t count = installedFiles.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (WorkerStopRequested()) return StepResult::Stopped;
        const std::string& path = installedFiles[i];
        if (framework::UpperCase(framework::ExtractFileExt(path)) == kDirExtensionUpper) {
            if (!ExpandDirArchive(path, view)) {
                const DWORD error = ::GetLastError();
                if (WorkerStopRequested()) return StepResult::Stopped;
                return Fail(CopyFailureText(error));
            }
            framework::DeleteFileAt(path);
        }
        view.SetProgressPosition(SecondPassPosition(i, count));
    }
    return StepResult::Done;
}

StepResult PlaceUpdaterAndSucceed() {
    if (WorkerStopRequested()) return StepResult::Stopped;
    const std::string updaterPath = PlaceUpdater();
    const bool recorded = RunUnlessStopped([&] {
        UpdaterPath = updaterPath;
        InstallSucceeded = true;
    });
    return recorded ? StepResult::Done : StepResult::Stopped;
}

StepResult RunSteps(ProgressView& view) {
    std::vector<std::string> installedFiles;
    StepResult result = ExtractProductArchive(view);
    if (result == StepResult::Done) result = ListInstalledFiles(view, installedFiles);
    if (result == StepResult::Done) result = ExpandDirArchives(view, installedFiles);
    if (result == StepResult::Done) result = PlaceUpdaterAndSucceed();
    return result;
}

// Every way out but a stop: the window moves out of sight and is asked to
// close, with the results already in place for its close handler.
void Finish(ProgressView& window) {
    const int screenWidth = framework::App().ScreenWidth();
    RunUnlessStopped([&] {
        window.SetLeftEdge(screenWidth);
        InstallRunning = false;
        window.RequestClose();
    });
}

DWORD WINAPI InstallWorker(LPVOID) {
    ProgressView& window = *WorkerWindow;
    StoppableView view(window);
    if (!RunUnlessStopped([] { InstallRunning = true; })) return 0;
    view.SetProgressMax(kProgressMaximum);
    view.SetProgressPosition(0);
    view.SetStepText(GetMessageText(Messages, MessageId::Decompressing));

    StepResult result = StepResult::Failed;
    try {
        result = RunSteps(view);
    } catch (...) {
        // Out of memory or the like: the close handler must still run, or
        // the setup would wait for a close request that never comes.
    }
    if (result != StepResult::Stopped) Finish(window);
    return 0;
}

}  // namespace

void StartInstallWorker(ProgressView& view) {
    StopInstallWorker();  // a test may start a second worker; the setup starts one
    ClearWorkerStop();
    TheCompletionStage = CompletionStage::Waiting;
    InstallSucceeded = false;
    WorkerWindow = &view;
    // At work from this moment, not from the worker's first step: a close
    // that comes in between asks the stop question like any later one, and
    // nothing takes the thread for one that never ran.
    InstallRunning = true;
    WorkerThread.Reset(::CreateThread(nullptr, 0, &InstallWorker, nullptr, 0, nullptr));
    InstallThread = WorkerThread.Get();
    if (!WorkerThread) InstallRunning = false;
}

void StopInstallWorker() {
    RequestWorkerStop();
    if (WorkerThread) framework::WaitWhilePainting(WorkerThread.Get());
}
