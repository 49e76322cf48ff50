#include "setup/startup/startup_sequence.h"

#include <windows.h>

#include "setup/common/message_catalogue.h"
#include "setup/common/program_state.h"
#include "setup/framework/application.h"
#include "setup/framework/exception.h"
#include "setup/framework/seams.h"
#include "setup/startup/payload_workspace.h"
#include "setup/startup/setup_profile.h"
#include "setup/startup/workspace_guard.h"

const char kWorkspaceFolder[] = "C:\\~PhoneSetupTemp\\";

int RunSetup() {
    TDelTmpFile guard;
    WorkspaceDir = kWorkspaceFolder;
    if (!PrepareWorkspace()) return 0;  // it has told the user why

    // Before the dialog: its caption and its running-product test need the brand.
    ReadSetupProfile();
    if (BrandName.empty()) {
        std::string caption = GetMessageText(Messages, 2);
        std::string text = GetMessageText(Messages, 1);
        framework::ShowMessageBox(nullptr, text.c_str(), caption.c_str(), MB_OK);
        return 0;
    }

    InstallDir = ChooseInstallDir();
    if (InstallDir.empty()) return 0;

    try {
        RunInstallation();
    } catch (const framework::Exception& failure) {
        framework::App().ShowException(failure);
    } catch (...) {
        framework::App().ShowException(framework::Exception(""));
    }
    return 0;
}
