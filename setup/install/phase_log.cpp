#include "setup/install/phase_log.h"

#include <windows.h>

#include "setup/framework/handles.h"

namespace norix::setup {

namespace {

// Set up by the install worker at its start and written out at its end. In
// between, the decoder's thread (decoder_pipe.cpp) adds to the Decode total
// while the worker adds to the others; the worker writes them out only after
// that thread has ended.
bool Enabled = false;
long long Totals[static_cast<int>(InstallPhase::Count)] = {};
long long WorkerStart = 0;

long long Now() {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    return now.QuadPart;
}

unsigned Milliseconds(long long ticks) {
    LARGE_INTEGER frequency{};
    ::QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart > 0 ? static_cast<unsigned>(ticks * 1000 / frequency.QuadPart) : 0;
}

// The file the variable names; read where it is needed, so that the setup
// keeps no buffer of it.
bool ReadLogPath(wchar_t (&path)[MAX_PATH]) {
    const DWORD length = ::GetEnvironmentVariableW(L"NORIX_PHASE_LOG", path, MAX_PATH);
    return length > 0 && length < MAX_PATH;
}

}  // namespace

PhaseClock::PhaseClock(InstallPhase phase) : phase_(phase) {
    if (Enabled) start_ = Now();
}

PhaseClock::~PhaseClock() {
    if (Enabled) Totals[static_cast<int>(phase_)] += Now() - start_;
}

void StartPhaseLog() {
    wchar_t path[MAX_PATH];
    Enabled = ReadLogPath(path);
    for (long long& total : Totals) total = 0;
    WorkerStart = Enabled ? Now() : 0;
}

void WritePhaseLog() {
    wchar_t path[MAX_PATH];
    if (!Enabled || !ReadLogPath(path)) return;
    const unsigned decode = Milliseconds(Totals[static_cast<int>(InstallPhase::Decode)]);
    const unsigned records = Milliseconds(Totals[static_cast<int>(InstallPhase::Records)]);
    const unsigned commit = Milliseconds(Totals[static_cast<int>(InstallPhase::Commit)]);
    const unsigned worker = Milliseconds(Now() - WorkerStart);
    // The system's formatting: the stub carries no formatting code of its own.
    char line[128];
    const int length = ::wsprintfA(line, "decode %u.%03u records %u.%03u commit %u.%03u worker %u.%03u\r\n",
                                   decode / 1000, decode % 1000, records / 1000, records % 1000, commit / 1000,
                                   commit % 1000, worker / 1000, worker % 1000);
    framework::FileHandle file(::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (file && length > 0) ::WriteFile(file.Get(), line, static_cast<DWORD>(length), &written, nullptr);
}

}  // namespace norix::setup
