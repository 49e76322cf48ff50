// NORIXInstall's entry point. It reads none of its arguments and ends with
// exit code 0 on every path.
#include <windows.h>

#include "setup/startup/startup_sequence.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        return RunSetup();
    } catch (...) {
        // Caught so that the workspace guard has run; the setup says nothing more.
        return 0;
    }
}
