// The stop request from the close handler to the install worker.
//
// The worker is never ended from outside: a thread killed while it holds a
// lock of the process heap (inside an allocation, or inside the compression
// library) leaves that lock taken, and the setup hangs at its next allocation.
// So the close handler raises a flag through these functions and waits for
// the thread to end; the worker looks at it before every step, every folder
// entry, every record and every piece of a record, and returns as soon as it
// sees it. The one call into the library that may be under way is cut short from outside: the stop
// empties the archive file it decodes (see DecodeUnlessStopped).
#pragma once

#include <windows.h>

#include <functional>

namespace norix::setup {

// Once this returns true, no RunUnlessStopped on any thread runs its work any
// more, and the archive of a decode under way has been emptied. False, with
// nothing changed, once the worker has begun its commit (BeginWorkerCommit):
// the install then ends as installed.
bool RequestWorkerStop();
bool WorkerStopRequested();
// Before a worker starts: a new worker must not inherit an earlier stop, nor
// an earlier commit.
void ClearWorkerStop();

// The worker's point of no return, before it commits the install: false when
// a stop has been requested; true, and every later stop request is turned
// down, otherwise.
bool BeginWorkerCommit();

// Runs `work` unless a stop has been requested, and keeps a stop from being
// requested while it runs; false when it was not run. The worker passes every
// update of the progress window and every write of its results through here,
// so that nothing of it lands after the close handler has taken over. `work`
// must be short and must not wait for the main thread.
bool RunUnlessStopped(const std::function<void()>& work);

// Runs `decode`, a call into the compression library that reads the archive
// open as `archive` (a handle with write access), unless a stop has been
// requested; false when it was not run. A stop requested while it runs cuts
// the archive file to nothing, so that the library finds the end of its input
// at its next read, a few thousand bytes on, and gives up: the decode ends
// within a stretch of data instead of running to the end of the archive. The
// file is then spoilt; the callers' archives are the workspace copy and the
// directory archives, which a stopped installation leaves behind unfinished.
bool DecodeUnlessStopped(HANDLE archive, const std::function<bool()>& decode);

}  // namespace norix::setup
