#include "setup/install/phase_log.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "setup/framework/handles.h"

namespace norix::setup {

namespace {

// Set by the install worker at its start and read at its end; the totals are
// also added to by the thread that decodes ahead of it, which runs only in
// between.
bool Enabled = false;
char LogPath[MAX_PATH] = {};
std::atomic<long long> Totals[static_cast<int>(InstallPhase::Count)] = {};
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

}  // namespace

PhaseClock::PhaseClock(InstallPhase phase) : phase_(phase) {
    if (Enabled) start_ = Now();
}

PhaseClock::~PhaseClock() {
    if (Enabled) Totals[static_cast<int>(phase_)] += Now() - start_;
}

void StartPhaseLog() {
    const DWORD length = ::GetEnvironmentVariableA("NORIX_PHASE_LOG", LogPath, sizeof LogPath);
    Enabled = length > 0 && length < sizeof LogPath;
    for (std::atomic<long long>& total : Totals) total = 0;
    WorkerStart = Enabled ? Now() : 0;
}

void WritePhaseLog() {
    if (!Enabled) return;
    // In the order of InstallPhase, then the worker's whole time.
    static const char* const kNames[] = {"decode ", " records ", " wait ", " ahead ", " worker "};
    std::string line;
    for (int phase = 0; phase <= static_cast<int>(InstallPhase::Count); ++phase) {
        const long long ticks = phase < static_cast<int>(InstallPhase::Count) ? Totals[phase].load() : Now() - WorkerStart;
        line += kNames[phase] + Seconds(ticks);
    }
    line += "\r\n";
    framework::FileHandle file(::CreateFileA(LogPath, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (file) ::WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace norix::setup
