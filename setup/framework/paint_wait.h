// Waiting on the main thread for another thread without freezing the windows.
#pragma once

#include <windows.h>

namespace norix::setup::framework {

// Waits until `object` is signalled. Meanwhile this thread's windows go on
// painting and answer what other threads send them, so the system never
// takes them for hung; no input and no posted message is dispatched, so none
// of the waiting code's own handlers (a close event, a click) runs in between.
void WaitWhilePainting(HANDLE object);

}  // namespace norix::setup::framework
