// The stop request from the close handler to the install worker.
//
// The worker is never ended from outside: a thread killed while it holds a
// lock of the process heap (inside an allocation, or inside the compression
// library) leaves that lock taken, and the setup hangs at its next allocation.
// So the close handler raises this flag and waits for the thread to end; the
// worker looks at it before every step and every folder entry and returns as
// soon as it sees it. The one call into the library that may be under way
// cannot be cut short and is waited for.
#pragma once

#include <functional>

// Once this returns, no RunUnlessStopped on any thread runs its work any more.
void RequestWorkerStop();
bool WorkerStopRequested();
// Before a worker starts: a new worker must not inherit an earlier stop.
void ClearWorkerStop();

// Runs `work` unless a stop has been requested, and keeps a stop from being
// requested while it runs; false when it was not run. The worker passes every
// update of the progress window and every write of its results through here,
// so that nothing of it lands after the close handler has taken over. `work`
// must be short and must not wait for the main thread.
bool RunUnlessStopped(const std::function<void()>& work);
