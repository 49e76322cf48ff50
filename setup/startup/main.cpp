// NORIXInstall's entry point. It reads none of its arguments and ends with
// exit code 0 on every path.
#include <windows.h>

#include "setup/framework/library_loading.h"
#include "setup/startup/startup_sequence.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Before anything loads a library by name: the setup runs elevated from
    // wherever it was saved, and nothing planted beside it may be loaded.
    norix::setup::framework::RestrictLibrarySearch();
    try {
        return norix::setup::RunSetup();
    } catch (...) {
        // Caught so that the workspace guard has run; the setup says nothing more.
        return 0;
    }
}
