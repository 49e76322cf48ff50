// The setup from start to end, behind a thin WinMain.
#pragma once

#include <string>

// The fixed workspace folder.
extern const char kWorkspaceFolder[];

// The whole start-up sequence; always 0, the process's exit code.
int RunSetup();

// Shows the install path dialog modally; the chosen folder, or "" when the
// user did not confirm.
std::string ChooseInstallDir();

// Initialises the application, creates the progress window (the main form)
// and the hidden completion dialog, and runs the message loop until the
// progress window has closed. Failures propagate to RunSetup.
void RunInstallation();
