// The progress window: the application's main form. It starts the install
// worker when it first paints, shows what the worker reports, and its close
// handler finishes the setup.
#pragma once

#include <functional>
#include <string>

#include "setup/framework/controls.h"
#include "setup/framework/form.h"
#include "setup/install/install_worker.h"

namespace norix::setup {

class TfrmMain : public framework::Form, public ProgressView {
public:
    // How the worker is started; the setup passes StartInstallWorker.
    using WorkerStarter = std::function<void(ProgressView& view)>;

    explicit TfrmMain(WorkerStarter startWorker);
    ~TfrmMain() override;

    framework::Label* Label1;
    framework::Label* Label2;
    framework::ProgressBar* ProgressBar1;

    void FormPaint(framework::Form& sender);
    void FormClose(framework::Form& sender, framework::CloseAction& action);

    // The worker calls these from its own thread. None of them touches a
    // window there: each update is handed to this window's thread with Post,
    // which applies them in the order made, and the close request is posted
    // behind them, so every update has been applied when it arrives.
    void SetStepText(const std::wstring& text) override;
    void SetFileText(const std::wstring& text) override;
    void SetProgressMax(int maximum) override;
    void SetProgressPosition(int position) override;
    void SetLeftEdge(int left) override;
    void RequestClose() override;

private:
    WorkerStarter startWorker_;
};

// The progress window while the application runs; null before and after.
extern TfrmMain* frmMain;

// How far the progress window's close handler has got. Close requests reach
// that handler from the user, from the worker, and again from inside the
// handler's own message loops (the stop question, the completion dialog); the
// stage lets only one of them run the completion sequence, exactly once.
// The stage itself is TheCompletionStage (below); a new progress
// window starts it at Waiting.
enum class CompletionStage {
    Waiting,     // the worker runs or has not yet asked to close
    Asking,      // the stop question is on the screen
    Completing,  // the sequence is under way
    Done,        // the sequence has run; the setup is ending
};

// Written only by FormClose and the progress window's creation, on the main
// thread; the worker never touches it. Defined beside FormClose (untMain_close.cpp).
extern CompletionStage TheCompletionStage;

}  // namespace norix::setup
