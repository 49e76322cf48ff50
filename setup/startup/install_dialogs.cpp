// The two steps of start-up that belong to the dialogs: the install path
// dialog and the progress window with the completion dialog.
#include "setup/framework/application.h"
#include "setup/framework/form.h"
#include "setup/install/install_worker.h"
#include "setup/startup/startup_sequence.h"
#include "setup/ui/untLastChoose.h"
#include "setup/ui/untMain.h"
#include "setup/ui/untSetPath.h"

std::string ChooseInstallDir() {
    // Before the application object exists: no owner, and gone before the
    // progress window is created.
    TfrmSetPath dialog;
    const int result = dialog.ShowModal();
    const std::string text = dialog.edtPath->Text();
    return result == framework::mrOk ? text : "";
}

void RunInstallation() {
    framework::App().Initialize();
    // The progress window first: the first form created is the main form.
    frmMain = &framework::App().CreateForm<TfrmMain>(StartInstallWorker);
    frmLastChoose = &framework::App().CreateForm<TfrmLastChoose>();
    framework::App().Run();
}
