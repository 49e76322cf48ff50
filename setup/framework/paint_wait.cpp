#include "setup/framework/paint_wait.h"

namespace norix::setup::framework {

void WaitWhilePainting(HANDLE object) {
    for (;;) {
        // Sent messages are delivered by the PeekMessage below, whatever its filter.
        const DWORD woken = ::MsgWaitForMultipleObjects(1, &object, FALSE, INFINITE, QS_PAINT | QS_SENDMESSAGE);
        if (woken != WAIT_OBJECT_0 + 1) return;  // signalled, or nothing left to wait on
        MSG message;
        while (::PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) ::DispatchMessageW(&message);
    }
}

}  // namespace norix::setup::framework
