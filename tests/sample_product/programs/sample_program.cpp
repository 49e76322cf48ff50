// The product's main executable, its uninstaller and its updater in the sample
// product: each notes that it was started (the updater's arguments are the
// document it was asked to open) and ends at once, so that a later setup in the
// same prefix never finds the product running.
#include <windows.h>

#include "start_log.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    norix::testing::LogStart();
    return 0;
}
