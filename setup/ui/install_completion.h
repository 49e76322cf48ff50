// The end of an install, one sequence for the windowed and the silent run:
// the worker waited for, the library unloaded, the workspace released, then
// a failure reported or the product registered and its shortcuts refreshed.
// What the two runs show on the way is all that differs between them.
#pragma once

#include <string>

namespace norix::setup {

class InstallSession;

// The texts the sequence still needs once the language file has gone with
// the workspace.
struct CompletionTexts {
    std::wstring errorCaption;
    std::wstring dialogCaption;
    std::wstring dialogText;
    std::wstring checkBoxText;
    std::wstring buttonText;
};

// What a run shows during the completion. The silent run shows nothing and
// starts no program (README); the windowed run overrides every step.
class CompletionView {
public:
    virtual ~CompletionView() = default;
    // The workspace is about to be emptied.
    virtual void ShowReleasing() {}
    // After a success, before the product is registered: the product's first run.
    virtual void StartFirstRun() {}
    // Whether the user asked, in the completion dialog, to start the product.
    virtual bool AskToStartProduct(const CompletionTexts&) { return false; }
    // Before the brand's shortcuts are refreshed: the links the product's
    // first run asked the shell for.
    virtual void WaitForShortcuts() {}
};

// The sequence, on the main thread, once nothing else may start the worker.
// A failure is shown through the message box seam (a silent run logs it);
// sets the session's outcome: Installed, Cancelled when `stoppedByUser`, else
// the worker's failureOutcome.
void CompleteInstall(InstallSession& session, bool stoppedByUser, CompletionView& view);

// After a successful install: registers the product's document type and,
// where the profile asks for it, its entry in the installed programs, each
// result in the log.
void RegisterInstalledProduct(const InstallSession& session);

// Starts a program of the product through the shell, logging the result.
void OpenInstalledProgram(const std::wstring& program);

}  // namespace norix::setup
