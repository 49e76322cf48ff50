#include "tests/gui/ui/running_program.h"

#include <vector>

#include "tests/gui/ui/ui_test_support.h"

namespace norix::testing {

RunningStandIn::RunningStandIn(const std::string& folder, const std::string& exeName, const std::string& argument) {
    ::CreateDirectoryA(folder.c_str(), nullptr);
    const std::string path = folder + "\\" + exeName;
    if (!::CopyFileA((ProgramFolder() + "nxui_stand_in.exe").c_str(), path.c_str(), FALSE)) return;
    std::string commandLine = "\"" + path + "\" " + argument;
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessA(path.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &info)) {
        return;
    }
    framework::KernelHandle thread(info.hThread);
    process_.Reset(info.hProcess);
    // The process list shows the program from here on; give it a moment to
    // take its mutex as well.
    ::Sleep(200);
}

RunningStandIn::~RunningStandIn() { End(); }

void RunningStandIn::End() {
    if (!process_) return;
    ::TerminateProcess(process_.Get(), 0);
    ::WaitForSingleObject(process_.Get(), 10000);
    process_.Reset();
}

bool WaitForMutex(const std::string& name, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        framework::KernelHandle mutex(::OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()));
        if (mutex) return true;
        if (::GetTickCount() - start >= timeoutMs) return false;
        ::Sleep(50);
    }
}

}  // namespace norix::testing
