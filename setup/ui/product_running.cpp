#include "setup/ui/product_running.h"

#include <windows.h>
#include <tlhelp32.h>

#include "setup/common/program_state.h"
#include "setup/framework/handles.h"
#include "setup/framework/text_utils.h"

namespace norix::setup {

std::string UpdaterMutexName() { return BrandName + "Update20070927CreatedByKestov"; }

bool IsProductRunning() {
    framework::FileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    const std::string wanted = framework::UpperCase(MainExeName);
    // A setup saved under the brand's executable name is not the product.
    const DWORD ownProcess = ::GetCurrentProcessId();
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32First(snapshot.Get(), &entry); more;
         more = ::Process32Next(snapshot.Get(), &entry)) {
        if (entry.th32ProcessID == 0 || entry.th32ProcessID == ownProcess) continue;
        // The kernel's pseudo-process is never the product, whatever the brand is called.
        const std::string name = entry.szExeFile;
        if (name == "System") continue;
        if (framework::UpperCase(name) == wanted) return true;
    }
    return false;
}

bool IsUpdaterRunning() {
    const std::string name = UpdaterMutexName();
    HANDLE created = ::CreateMutexA(nullptr, FALSE, name.c_str());
    const DWORD error = ::GetLastError();
    framework::KernelHandle mutex(created);
    return error == ERROR_ALREADY_EXISTS;
}

}  // namespace norix::setup
