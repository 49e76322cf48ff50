#include "setup/install/worker_stop.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "setup/common/program_state.h"

namespace norix::setup {

namespace {

std::mutex& StopLock() {
    static std::mutex lock;
    return lock;
}

// The archives that decodes under way read (the worker's own and the one
// decoded ahead of it); only touched under StopLock.
std::vector<HANDLE>& DecodedArchives() {
    static std::vector<HANDLE> archives;
    return archives;
}

void EmptyFile(HANDLE file) {
    LARGE_INTEGER start{};
    if (::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) ::SetEndOfFile(file);
}

}  // namespace

void RequestWorkerStop() {
    std::lock_guard<std::mutex> hold(StopLock());
    WorkerStopRequest.store(true);
    for (HANDLE archive : DecodedArchives()) EmptyFile(archive);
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
        DecodedArchives().push_back(archive);
    }
    // Cleared on every way out, exceptions included: the handle is closed
    // once this returns, and a later stop must not touch it.
    struct Forget {
        HANDLE archive;
        ~Forget() {
            std::lock_guard<std::mutex> hold(StopLock());
            std::vector<HANDLE>& archives = DecodedArchives();
            archives.erase(std::find(archives.begin(), archives.end(), archive));
        }
    } forget{archive};
    return decode();
}

}  // namespace norix::setup
