// The stand-in program started under a name of the test's choosing, ended
// when the object goes.
#pragma once

#include <string>

#include "setup/framework/handles.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {

class RunningStandIn {
public:
    // Copies the stand-in to `folder`\`exeName` and starts it with `argument`.
    RunningStandIn(const std::string& folder, const std::string& exeName, const std::string& argument = "");
    ~RunningStandIn();
    RunningStandIn(const RunningStandIn&) = delete;
    RunningStandIn& operator=(const RunningStandIn&) = delete;

    bool Started() const { return process_.Valid(); }
    // Ends the program and waits until it has gone.
    void End();

private:
    framework::KernelHandle process_;
};

// Waits until a mutex of that name exists (the stand-in has taken it).
bool WaitForMutex(const std::string& name, DWORD timeoutMs);

}  // namespace norix::testing
