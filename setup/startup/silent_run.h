// The silent run (/S): every choice it makes differently from the windowed
// run, in one place. It shows no window and no message box: a box's text
// goes to the log and is answered with its default button; the install
// folder is the command line's /D= or the proposed one, put through the path
// dialog's checks; the worker reports to nobody; the completion starts no
// program.
#pragma once

#include <string>

#include "setup/common/exit_code.h"

namespace norix::setup {

// From here on every message box is answered unseen. Called once, first.
void EnterSilentRun();

// `proposed` (the command line's /D=), or the initial folder when it is
// empty, through the path dialog's checks; "" with `refusal` set when they
// refuse it.
std::wstring ChooseSilentInstallDir(const std::wstring& proposed, ExitCode& refusal);

// Runs the worker to its end and then the completion; the outcome is in the
// session's outcome.
void RunSilentInstallation();

}  // namespace norix::setup
