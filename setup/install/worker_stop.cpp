#include "setup/install/worker_stop.h"

#include <atomic>
#include <mutex>

#include "setup/common/program_state.h"

namespace norix::setup {

namespace {

std::mutex& StopLock() {
    static std::mutex lock;
    return lock;
}

// The archive that a decode under way reads; only touched under StopLock.
HANDLE DecodedArchive = nullptr;

void EmptyFile(HANDLE file) {
    LARGE_INTEGER start{};
    if (::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) ::SetEndOfFile(file);
}

}  // namespace

void RequestWorkerStop() {
    std::lock_guard<std::mutex> hold(StopLock());
    WorkerStopRequest.store(true);
    if (DecodedArchive != nullptr) EmptyFile(DecodedArchive);
}

bool WorkerStopRequested() { return WorkerStopRequest.load(); }

void ClearWorkerStop() {
    std::lock_guard<std::mutex> hold(StopLock());
    WorkerStopRequest.store(false);
}

bool RunUnlessStopped(const std::function<void()>& work) {
    std::lock_guard<std::mutex> hold(StopLock());
    if (WorkerStopRequest.load()) return false;
    work();
    return true;
}

bool DecodeUnlessStopped(HANDLE archive, const std::function<bool()>& decode) {
    {
        std::lock_guard<std::mutex> hold(StopLock());
        if (WorkerStopRequest.load()) return false;
        DecodedArchive = archive;
    }
    // Cleared on every way out, exceptions included: the handle is closed
    // once this returns, and a later stop must not touch it.
    struct Forget {
        ~Forget() {
            std::lock_guard<std::mutex> hold(StopLock());
            DecodedArchive = nullptr;
        }
    } forget;
    return decode();
}

}  // namespace norix::setup
