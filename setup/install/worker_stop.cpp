#include "setup/install/worker_stop.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex& StopLock() {
    static std::mutex lock;
    return lock;
}

std::atomic<bool> StopRequested{false};

}  // namespace

void RequestWorkerStop() {
    std::lock_guard<std::mutex> hold(StopLock());
    StopRequested.store(true);
}

bool WorkerStopRequested() { return StopRequested.load(); }

void ClearWorkerStop() {
    std::lock_guard<std::mutex> hold(StopLock());
    StopRequested.store(false);
}

bool RunUnlessStopped(const std::function<void()>& work) {
    std::lock_guard<std::mutex> hold(StopLock());
    if (StopRequested.load()) return false;
    work();
    return true;
}
