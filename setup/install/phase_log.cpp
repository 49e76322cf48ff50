#include "setup/install/phase_log.h"

#include <windows.h>

#include <cstdio>
#include <string>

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

std::string Seconds(long long ticks) {
    LARGE_INTEGER frequency{};
    ::QueryPerformanceFrequency(&frequency);
    const long long milliseconds = frequency.QuadPart > 0 ? ticks * 1000 / frequency.QuadPart : 0;
    std::string fraction = std::to_string(milliseconds % 1000);
    return std::to_string(milliseconds / 1000) + "." + std::string(3 - fraction.size(), '0') + fraction;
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
    const long long worker = Now() - WorkerStart;
    const std::string line = "decode " + Seconds(Totals[static_cast<int>(InstallPhase::Decode)]) + " records " +
                             Seconds(Totals[static_cast<int>(InstallPhase::Records)]) + " commit " +
                             Seconds(Totals[static_cast<int>(InstallPhase::Commit)]) + " worker " + Seconds(worker) +
                             "\r\n";
    framework::FileHandle file(::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (file) ::WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace norix::setup
