/*
 * Builds the progress window and carries the worker's reports to its controls. The constructor
 * resets the completion stage and wires the handlers; the first paint sets the caption and calls
 * the starter with this window as the view. From then on the setters queue their changes for the
 * window's thread.
 */
#include "setup/ui/untMain.h"

#include <windows.h>

#include <utility>

#include "setup/install/install_session.h"
#include "setup/ui/branded_text.h"
#include "setup/ui/design_fonts.h"

namespace norix::setup {

TfrmMain* frmMain = nullptr;

namespace {

framework::FormDesign MainDesign() {
    framework::FormDesign design;
    design.windowClass = L"TfrmMain";
    design.name = L"frmMain";
    design.clientWidth = 442;
    design.clientHeight = 228;
    design.border = framework::BorderStyle::ToolWindow;
    design.stayOnTop = true;
    design.font = ui::SansSerifFont();
    return design;
}

}  // namespace

TfrmMain::TfrmMain(WorkerStarter startWorker) : Form(MainDesign()), startWorker_(std::move(startWorker)) {
    // Each progress window's close handler runs its sequence once.
    TheCompletionStage = CompletionStage::Waiting;
    const framework::FontSpec* chinese = &ui::ChineseDialogFont();
    Label1 = &Add<framework::Label>(*this, framework::ControlDesign{L"Label1", {8, 40, 145, 13}, chinese});
    Label2 = &Add<framework::Label>(*this, framework::ControlDesign{L"Label2", {168, 40, 257, 13}, chinese});
    ProgressBar1 = &Add<framework::ProgressBar>(
        *this, framework::ControlDesign{L"ProgressBar1", {8, 104, 425, 17}}, 0, 100);
    OnClose = [this](framework::Form& sender, framework::CloseAction& action) { FormClose(sender, action); };
    OnPaint = [this](framework::Form& sender) { FormPaint(sender); };
}

TfrmMain::~TfrmMain() {
    // Clears the global only when it names this window, so destroying one window cannot hide
    // another.
    if (frmMain == this) frmMain = nullptr;
}

void TfrmMain::FormPaint(framework::Form&) {
    // Every later paint only draws: the worker must start exactly once.
    OnPaint = nullptr;
    SetCaption(BrandedMessage(MessageId::SetupCaption));
    // An empty starter is allowed: the window then opens without a worker.
    if (startWorker_) startWorker_(*this);
}

void TfrmMain::SetStepText(const std::wstring& text) {
    // The text is captured by value, because the caller's string may be gone when the queued
    // update runs.
    Post([this, text] { Label1->SetText(text); });
}

void TfrmMain::SetFileText(const std::wstring& text) {
    // A name per file: only the latest is worth a repaint.
    PostLatest(Label2, [this, text] { Label2->SetText(text); });
}

void TfrmMain::SetProgressMax(int maximum) {
    Post([this, maximum] { ProgressBar1->SetMax(maximum); });
}

void TfrmMain::SetProgressPosition(int position) {
    Post([this, position] { ProgressBar1->SetPosition(position); });
}

void TfrmMain::SetLeftEdge(int left) {
    Post([this, left] { SetLeft(left); });
}

// Posting returns at once. If the worker waited here for the close to be handled, it could block
// for good, since the close handler in turn waits for the worker to end.
void TfrmMain::RequestClose() { ::PostMessageW(Handle(), WM_CLOSE, 0, 0); }

}  // namespace norix::setup
