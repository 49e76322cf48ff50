// The setup from start to end, behind a thin WinMain: the run's install
// session, the setup profile, the install path dialog and the progress
// window's message loop, in the order RunSetup takes them.
#pragma once

#include <string>

#include "setup/common/command_line.h"
#include "setup/common/exit_code.h"

namespace norix::setup {

// The fixed workspace folder.
extern const wchar_t kWorkspaceFolder[];

// The whole setup as its command line (GetCommandLineW's text) asks, see
// setup/common/command_line.h, with its log; the process's exit code (an
// ExitCode, setup/common/exit_code.h).
int RunSetup(const std::wstring& commandText);

// The setup from the command line's checks to the end of the install.
ExitCode RunSetupSteps(const SetupCommandLine& commandLine);

// Shows the install path dialog modally, with `proposed` (the command
// line's /D=) in place of its initial folder where given; the chosen folder,
// or "" when the user did not confirm, with `cancelOutcome` then the setup's
// exit code.
std::wstring ChooseInstallDir(const std::wstring& proposed, ExitCode& cancelOutcome);

// Initialises the application, creates the progress window (the main form) and
// the hidden completion dialog, and runs the message loop until the progress
// window has closed. Failures propagate to RunSetup. The outcome is in the
// session's outcome once the progress window's close handler has run.
void RunInstallation();

}  // namespace norix::setup
