#include "setup/install/worker_stop.h"

#include <atomic>

#include "setup/framework/exclusive_lock.h"

namespace norix::setup {

namespace {

SRWLOCK StopLock = SRWLOCK_INIT;

// The close handler's request that the worker stop: raised and lowered only
// under StopLock, so that no update of the worker can slip in after the stop;
// read without it between the worker's steps.
std::atomic<bool> WorkerStopRequest{false};

// The archive that a decode under way reads; only touched under StopLock.
HANDLE DecodedArchive = nullptr;
// The worker has begun its commit; only touched under StopLock.
bool Committing = false;

void EmptyFile(HANDLE file) {
    LARGE_INTEGER start{};
    if (::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) ::SetEndOfFile(file);
}

}  // namespace

bool RequestWorkerStop() {
    const framework::ExclusiveLockHold hold(StopLock);
    if (Committing) return false;
    WorkerStopRequest.store(true);
    if (DecodedArchive != nullptr) EmptyFile(DecodedArchive);
    return true;
}

bool WorkerStopRequested() { return WorkerStopRequest.load(); }

void ClearWorkerStop() {
    const framework::ExclusiveLockHold hold(StopLock);
    WorkerStopRequest.store(false);
    Committing = false;
}

bool BeginWorkerCommit() {
    const framework::ExclusiveLockHold hold(StopLock);
    if (WorkerStopRequest.load()) return false;
    Committing = true;
    return true;
}

bool RunUnlessStopped(const std::function<void()>& work) {
    const framework::ExclusiveLockHold hold(StopLock);
    if (WorkerStopRequest.load()) return false;
    work();
    return true;
}

bool DecodeUnlessStopped(HANDLE archive, const std::function<bool()>& decode) {
    {
        const framework::ExclusiveLockHold hold(StopLock);
        if (WorkerStopRequest.load()) return false;
        DecodedArchive = archive;
    }
    // Cleared on every way out, exceptions included: the handle is closed
    // once this returns, and a later stop must not touch it.
    struct Forget {
        ~Forget() {
            const framework::ExclusiveLockHold hold(StopLock);
            DecodedArchive = nullptr;
        }
    } forget;
    return decode();
}

}  // namespace norix::setup
