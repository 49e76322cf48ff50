// The setup from start to end, behind a thin WinMain: the workspace guard,
// the setup profile, the install path dialog and the progress window's
// message loop, in the order RunSetup takes them.
#pragma once

#include <string>

#include "setup/common/exit_code.h"

namespace norix::setup {

// The fixed workspace folder.
extern const wchar_t kWorkspaceFolder[];

// The whole setup with its log (`/LOG=file` on the command line); the
// process's exit code (an ExitCode, setup/common/exit_code.h).
int RunSetup();

// The setup from the one-copy guard to the end of the message loop.
ExitCode RunSetupSteps();

// The workspace guard: the entry point's first local, whose destructor
// unloads the compression library and empties and removes the workspace on
// every way out of the entry point.
class TDelTmpFile {
public:
    TDelTmpFile() = default;
    ~TDelTmpFile();

    TDelTmpFile(const TDelTmpFile&) = delete;
    TDelTmpFile& operator=(const TDelTmpFile&) = delete;
};

// Reads WorkspaceDir + the profile ([brimset] main=...) into BrandName (the
// value less its last four characters) and MainExeName (the value with ASCII
// letters upper-cased). Silent: a missing file, section or key leaves both empty.
void ReadSetupProfile();

// Shows the install path dialog modally; the chosen folder, or "" when the
// user did not confirm, with `cancelOutcome` then the setup's exit code.
std::wstring ChooseInstallDir(ExitCode& cancelOutcome);

// Initialises the application, creates the progress window (the main form)
// and the hidden completion dialog, and runs the message loop until the
// progress window has closed. Failures propagate to RunSetup. The outcome is
// in SetupOutcome once the progress window's close handler has run.
void RunInstallation();

}  // namespace norix::setup
