// Where the install worker's time goes, for the install benchmark. Only when
// the environment variable NORIX_PHASE_LOG names a file: the time spent in the
// library's decode (on the decoder's thread, while the worker writes the
// records as they come), in writing records (waits for the decode included)
// and in all is then appended there as one line when the worker ends. Without it nothing is measured
// and nothing is written.
#pragma once

namespace norix::setup {

enum class InstallPhase { Decode, Records, Commit, Count };

// Adds the time from its construction to its end to the phase's total.
class PhaseClock {
public:
    explicit PhaseClock(InstallPhase phase);
    ~PhaseClock();
    PhaseClock(const PhaseClock&) = delete;
    PhaseClock& operator=(const PhaseClock&) = delete;

private:
    InstallPhase phase_;
    long long start_ = 0;
};

// At the worker's start: reads the variable and sets every total to zero.
void StartPhaseLog();
// At the worker's end: appends "decode S records S commit S worker S" (seconds).
void WritePhaseLog();

}  // namespace norix::setup
