// NORIXInstall's entry point: it ends with the exit code that RunSetup gives
// (setup/common/exit_code.h).
#include <windows.h>

#include "setup/common/exit_code.h"
#include "setup/framework/library_loading.h"
#include "setup/startup/startup_sequence.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Before anything loads a library by name: the setup runs elevated from
    // wherever it was saved, and nothing planted beside it may be loaded.
    norix::setup::framework::RestrictLibrarySearch();
    try {
        return norix::setup::RunSetup(::GetCommandLineW());
    } catch (...) {
        // Caught once the run's session has ended, its workspace released; the
        // setup says nothing more.
        return static_cast<int>(norix::setup::ExitCode::WriteFailed);
    }
}
