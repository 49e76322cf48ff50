// The two steps of start-up that belong to the dialogs: the install path
// dialog and the progress window with the completion dialog.
#include "setup/framework/application.h"
#include "setup/startup/startup_sequence.h"

std::string ChooseInstallDir() {
    // TODO(dialogs): create TfrmSetPath with no owner, take its ShowModal
    // result, read edtPath's text after it has closed, destroy the form, and
    // return the text only for mrOk. Until then the setup stops here silently.
    return "";
}

void RunInstallation() {
    framework::App().Initialize();
    // TODO(dialogs): frmMain first (it becomes the main form), then frmLastChoose:
    //   framework::App().CreateForm<TfrmMain>();
    //   framework::App().CreateForm<TfrmLastChoose>();
    framework::App().Run();
}
