// The install worker: the setup's background thread, which for the time of a
// streamed archive has the decoder's thread beside it (decoder_pipe.h). It
// unpacks the product archive into the session's product.installDir, gives the
// brand's files the brand's name, expands the directory archives and places the
// updater, then hands its outcome to the progress window's close handler.
//
// Its steps are declared here too, each usable on its own: the progress bar's
// positions, the failure texts, the brand's file names, the directory
// archives and the updater.
#pragma once

#include <cstddef>
#include <string>

#include "setup/install/library_binding.h"

namespace norix::setup {

// What the install worker shows while it works, as seen from the worker.
//
// The worker never touches a window itself: the progress window implements
// this view by handing each update to its own thread in the order received,
// so every call here must be safe from the worker thread and must not block
// on the main thread (which may be waiting for the worker to end).
class ProgressView {
public:
    virtual ~ProgressView() = default;

    virtual void SetStepText(const std::wstring& text) = 0;  // Label1: what is being done
    virtual void SetFileText(const std::wstring& text) = 0;  // Label2: the file at hand
    virtual void SetProgressMax(int maximum) = 0;           // ProgressBar1
    virtual void SetProgressPosition(int position) = 0;     // ProgressBar1
    virtual void SetLeftEdge(int left) = 0;                 // the window's left edge

    // The worker's last call: ask the window to close (its posted WM_CLOSE).
    // Every update made before it must have been applied when it arrives.
    virtual void RequestClose() = 0;
};

// Clears the session's worker.succeeded, sets the session's worker.running and
// starts the worker, whose handle goes to the session's worker.thread. `view`
// must outlive the worker. Called once, from the first paint of the progress
// window.
void StartInstallWorker(ProgressView& view);

// Asks a running worker to stop and waits until its thread has ended, with the
// calling thread's windows still painting. The worker honours the request at
// its next step, record or piece of a record, and a decode under way ends
// within a stretch of data (worker_stop.h). Once this returns, the worker makes
// no further update, writes no further result and uses neither the session's
// library nor the workspace nor its window. Harmless when no worker runs or it
// has ended.
void StopInstallWorker();

// The progress bar of the install: the first half for the product archive, the
// second for the pass over the files found at the top of the session's
// product.installDir.
constexpr int kProgressMaximum = 200;
constexpr int kProgressAfterArchive = 100;

// After the entry at `index` (from 0) of `count`: 100 plus the whole part of
// 100 * index / count, so the bar never reaches its maximum.
int SecondPassPosition(std::size_t index, std::size_t count);

// The worker's failure text: MessageId::CopyFailed with every "001" (letter
// case ignored) replaced by `code`.
std::wstring CopyFailureText(const std::wstring& code);

// The same with the decimal value of a system error code.
std::wstring CopyFailureText(unsigned long systemError);

// CopyFailureText(systemError), then on lines of their own the file or folder
// that failed and the system's words for the error (none for 0).
std::wstring NamedFailureText(const std::wstring& path, unsigned long systemError);

// The brand's names for the product's main executable and its signature file.
enum class BrandRename {
    NotBrandFile,  // not NORIX.EXE or NORIX.EXE.SHA, or the brand is NORIX itself
    Renamed,
    Failed,        // GetLastError tells why
};

// The file `name` in `folder` (ending in a backslash) becomes the session's
// product.mainExeName, or the session's product.mainExeName + ".sha" for the
// signature file; an older file of that name is deleted first. Names are
// matched with their ASCII letters upper-cased.
BrandRename RenameBrandFile(const std::wstring& folder, const std::wstring& name);

// Directory archives are member files named after a folder with the extension
// ".dir", each an archive of that folder's files, nested to any depth.
//
// Turns the member (a path whose extension is ".dir" in any letter case) into
// the folder beside it that bears its name without the extension: unpacks it
// there, renames the brand's files, points every default.inf at the brand's
// executable and expands the directory archives inside, deleting each after
// its expansion. An empty member gives an empty folder. True when all of it
// was done; false on the first failure (GetLastError tells the system's view)
// and when the worker was asked to stop. The member itself is left for the
// caller. Shows each file handled as the view's file text. Where given,
// `failure` names the file of a failed extraction and its system error.
bool ExpandDirArchive(const std::wstring& memberPath, ProgressView& view, ExtractFailure* failure = nullptr);

// The product's updater is the copy in the Windows folder that the product's
// document type opens with.
//
// windowsFolder + "selfhood.exe", with one backslash between them.
std::wstring UpdaterPathIn(const std::wstring& windowsFolder);

// Copies the session's product.installDir + "update\selfhood.exe" into the
// Windows folder, replacing an older copy, and returns the updater's path: the
// copy, or the file inside the session's product.installDir when the copy fails
// (which is no failure of the installation).
std::wstring PlaceUpdater();

}  // namespace norix::setup
