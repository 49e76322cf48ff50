/*
 * Copies a helper executable from this program's folder to a chosen folder and name, and runs it,
 * so that a test can have a live process of that name. The process handle is the only state: it
 * stays empty when the copy or the start fails, and End empties it again. WaitForMutex works apart
 * from the class and polls for a mutex by name.
 */
#include "tests/gui/ui/running_program.h"

#include <vector>

#include "tests/gui/ui/ui_test_support.h"

namespace norix::testing {

RunningStandIn::RunningStandIn(const std::string& folder, const std::string& exeName, const std::string& argument) {
    ::CreateDirectoryW(FromUtf8(folder).c_str(), nullptr);
    const std::wstring path = FromUtf8(folder + "\\" + exeName);
    if (!::CopyFileW((ProgramFolder() + L"nxui_stand_in.exe").c_str(), path.c_str(), FALSE)) return;
    std::wstring commandLine = L"\"" + path + L"\" " + FromUtf8(argument);
    // CreateProcessW may write to the command line, so it gets a mutable buffer with its own
    // terminator.
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(path.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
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
    // Makes End harmless after a failed start, and when the destructor calls it after an explicit
    // End.
    if (!process_) return;
    ::TerminateProcess(process_.Get(), 0);
    ::WaitForSingleObject(process_.Get(), 10000);
    process_.Reset();
}

bool WaitForMutex(const std::string& name, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        framework::KernelHandle mutex(::OpenMutexW(SYNCHRONIZE, FALSE, FromUtf8(name).c_str()));
        if (mutex) return true;
        if (::GetTickCount() - start >= timeoutMs) return false;
        ::Sleep(50);
    }
}

}  // namespace norix::testing
